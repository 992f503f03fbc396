# SPDX-License-Identifier: GPL-3.0-or-later
# One interface target carries the language level, warnings and Qt hygiene;
# every target of the project links it instead of touching global flags.
add_library(tw_common INTERFACE)
target_compile_features(tw_common INTERFACE cxx_std_20)
target_compile_options(tw_common INTERFACE -Wall -Wextra -Wpedantic -Wshadow=local
    -Wnon-virtual-dtor -Wcast-align -Wunused -Woverloaded-virtual)
if(TW_WERROR)
    target_compile_options(tw_common INTERFACE -Werror)
endif()
target_compile_definitions(tw_common INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_USE_QSTRINGBUILDER
    QT_NO_FOREACH
    TW_VERSION="${PROJECT_VERSION}")
if(TW_SANITIZE)
    target_compile_options(tw_common INTERFACE -fsanitize=address,undefined
        -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(tw_common INTERFACE -fsanitize=address,undefined)
    target_compile_definitions(tw_common INTERFACE QT_FORCE_ASSERTS _GLIBCXX_ASSERTIONS)
endif()

find_program(CLANG_FORMAT_EXE NAMES clang-format clang-format-14)
if(CLANG_FORMAT_EXE)
    file(GLOB_RECURSE TW_FORMAT_SOURCES CONFIGURE_DEPENDS
        ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
        ${PROJECT_SOURCE_DIR}/tests/*.cpp ${PROJECT_SOURCE_DIR}/tests/*.h
        ${PROJECT_SOURCE_DIR}/bench/*.cpp ${PROJECT_SOURCE_DIR}/tools/*.cpp)
    add_custom_target(format COMMAND ${CLANG_FORMAT_EXE} -i ${TW_FORMAT_SOURCES}
        COMMENT "clang-format over the tree")
endif()
