# Joins resource files into one bundle resource file, in order, each part ending in a line
# end and introduced by a comment naming its source (the format allows one file a bundle).
#   cmake -DOUTPUT=file -DSOURCES=a;b -DROOT=source-folder -P join_resources.cmake
set(joined "")
foreach(source ${SOURCES})
    file(READ ${source} text)
    file(RELATIVE_PATH name ${ROOT} ${source})
    string(APPEND joined "# ---- ${name}\n${text}")
    if(NOT text MATCHES "\n$")
        string(APPEND joined "\n")
    endif()
endforeach()
file(WRITE ${OUTPUT}.part "${joined}")
file(RENAME ${OUTPUT}.part ${OUTPUT})
