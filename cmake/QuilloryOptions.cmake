# Every target links quillory_options: the language level, the warnings and Qt's safety macros.
add_library(quillory_options INTERFACE)
target_compile_features(quillory_options INTERFACE cxx_std_20)
target_compile_options(quillory_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wcast-align -Woverloaded-virtual
  -Wformat=2 -Wimplicit-fallthrough
  $<$<BOOL:${QUILLORY_WERROR}>:-Werror>)
target_compile_definitions(quillory_options INTERFACE
  QT_NO_CAST_FROM_ASCII
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT
  QT_USE_QSTRINGBUILDER
  QT_DISABLE_DEPRECATED_BEFORE=0x060400)

# quillory_add_library(NAME SOURCES... [LIBS ...]) - a subsystem library.
function(quillory_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC quillory_options ${ARG_LIBS})
endfunction()
