# A plug-in built the way every plug-in is: its qel module compiled by qelc into a bundle's
# resources, its natives into the bundle's shared library, and a qel program that imports
# it and calls a native that sends back into qel. Its slots follow a layout of their own
# (echoer.slots), so the native's send also shows the stub agreeing with such a module.
set(qel_plugins_folder ${CMAKE_CURRENT_BINARY_DIR}/plugins)
set(echoer_bundle ${qel_plugins_folder}/Echoer.bundle)
qel_add_module(Echoer ${CMAKE_CURRENT_LIST_DIR}/Echoer.q
    STUB ${qel_plugins_folder}/EchoerStub.h SLOTS ${CMAKE_CURRENT_LIST_DIR}/echoer.slots
    OUTPUT_DIRECTORY ${echoer_bundle}/Contents/Resources)
add_library(qel_test_echoer SHARED ${CMAKE_CURRENT_LIST_DIR}/echoer_natives.cpp ${qel_plugins_folder}/EchoerStub.h)
target_include_directories(qel_test_echoer PRIVATE ${qel_plugins_folder})
target_link_libraries(qel_test_echoer PRIVATE qel)
set_target_properties(qel_test_echoer PROPERTIES PREFIX "" OUTPUT_NAME Echoer
    LIBRARY_OUTPUT_DIRECTORY ${echoer_bundle}/Contents/Linux)
add_test(NAME qel_plugins_use_echoer
    COMMAND qelrun -L ${qel_plugins_folder} ${CMAKE_CURRENT_LIST_DIR}/use_echoer.q)
# Raises through the plug-in's frames, which the kernel's C++ runtime (linked into libqel
# outside sanitizer builds) unwinds as well as the plug-in's own.
add_test(NAME qel_plugins_raise_through_echoer
    COMMAND qelrun -L ${qel_plugins_folder} ${CMAKE_CURRENT_LIST_DIR}/raise_through_echoer.q)
