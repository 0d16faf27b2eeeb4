# The qel grammar: antlr and dlg (PCCTS 1.33) generate the parser and the scanner into
# the build tree at build time. The generated C is compiled as C++ because raises (C++
# exceptions) pass through it and the grammar's actions use C++ scopes.

find_program(QEL_ANTLR antlr REQUIRED)
find_program(QEL_DLG dlg REQUIRED)
find_path(QEL_PCCTS_INCLUDE antlr.h PATHS /usr/include/pccts /usr/lib/pccts/h /usr/share/pccts/h REQUIRED)

set(qel_grammar ${CMAKE_CURRENT_SOURCE_DIR}/compiler/qel.g)
set(qel_grammar_dir ${CMAKE_CURRENT_BINARY_DIR}/grammar)
set(qel_grammar_outputs ${qel_grammar_dir}/qel.c ${qel_grammar_dir}/err.c ${qel_grammar_dir}/scan.c
                        ${qel_grammar_dir}/tokens.h ${qel_grammar_dir}/mode.h)

add_custom_command(
    OUTPUT ${qel_grammar_outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${qel_grammar_dir}
    COMMAND ${QEL_ANTLR} -ga -o ${qel_grammar_dir} ${qel_grammar}
    COMMAND ${QEL_DLG} -ga -ci -C0 -o ${qel_grammar_dir} ${qel_grammar_dir}/parser.dlg scan.c
    DEPENDS ${qel_grammar}
    COMMENT "Generating the qel parser and scanner with antlr and dlg"
    VERBATIM)

set(qel_grammar_sources ${qel_grammar_dir}/qel.c ${qel_grammar_dir}/err.c ${qel_grammar_dir}/scan.c)
set_source_files_properties(${qel_grammar_sources} PROPERTIES LANGUAGE CXX GENERATED TRUE
                            COMPILE_OPTIONS "-Wno-unused-label;-Wno-unused-variable;-Wno-unused-but-set-variable;-Wno-unused-function;-Wno-write-strings;-Wno-unused-value;-Wno-sign-compare;-Wno-missing-field-initializers;-Wno-implicit-fallthrough;-Wno-register;-Wno-format-truncation")
set_source_files_properties(${qel_grammar_dir}/err.c PROPERTIES COMPILE_DEFINITIONS QEL_PCCTS_SUPPORT=1)
# Every compiler source sees the generated tokens.h and mode.h and PCCTS's support headers,
# the latter as system headers: warnings in PCCTS's own code are not ours to mend.
set_source_files_properties(${qel_compiler_sources} ${qel_grammar_sources} PROPERTIES
                            INCLUDE_DIRECTORIES "${qel_grammar_dir}"
                            OBJECT_DEPENDS "${qel_grammar_dir}/tokens.h;${qel_grammar_dir}/mode.h")
set_property(SOURCE ${qel_compiler_sources} ${qel_grammar_sources} APPEND PROPERTY
             COMPILE_OPTIONS "-isystem${QEL_PCCTS_INCLUDE}")
list(APPEND qel_generated_sources ${qel_grammar_sources})

# The shared library must carry the generated parser and scanner, not a hand-written one.
# Testing is enabled after this folder is read, so the check is added at the end of the
# top-level directory.
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL add_test NAME qel_compiler_generated_parser_linked
               COMMAND sh -c "for s in rModule rExpression8 zzgettok zzsyn zzresynch; do nm -C \"$0\" | grep -q \" $s(\" || exit 1; done"
               $<TARGET_FILE:qel>)
