# Flags every target of the project carries.
add_library(project_flags INTERFACE)
target_compile_options(project_flags INTERFACE -Wall -Wextra -pedantic -Wshadow -Wnon-virtual-dtor
  -Woverloaded-virtual -Wformat=2 -Wimplicit-fallthrough -Wcast-qual -Werror=return-type)
# CI builds with every warning an error, so that the build stays free of them.
option(LUNET_WERROR "Treat warnings as errors" OFF)
if(LUNET_WERROR)
  target_compile_options(project_flags INTERFACE -Werror)
endif()
target_compile_definitions(project_flags INTERFACE
  QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_CAST_FROM_BYTEARRAY QT_NO_URL_CAST_FROM_STRING
  QT_NO_KEYWORDS QT_USE_QSTRINGBUILDER)

option(LUNET_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(LUNET_SANITIZE)
  # A report of undefined behaviour stops the program, so that it fails the test that met it.
  target_compile_options(project_flags INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                                                 -fno-omit-frame-pointer)
  target_link_options(project_flags INTERFACE -fsanitize=address,undefined)
endif()

# A domain library: Qt Core and Sql only. Windows never enter it.
function(lunet_domain_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC project_flags Qt6::Core Qt6::Sql)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

function(lunet_ui_library name)
  add_library(${name} STATIC ${ARGN})
  target_link_libraries(${name} PUBLIC project_flags Qt6::Core Qt6::Sql Qt6::Gui Qt6::Widgets)
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# lunet_add_test(NAME source... LIBS lib... [DATABASE] [FUNCTIONS fn...] [PARTS n])
# Registers a QtTest executable with CTest on the offscreen platform. A DATABASE test is registered
# once per engine: always on SQLite, and on PostgreSQL when the run provides a server. With
# FUNCTIONS, each of those test functions is registered on its own (NAME.fn), so that long ones run
# side by side. With PARTS (database tests), the functions are dealt into n runs (NAME.part1 ...) that
# together take every one of them, a function added later included; no run should need more than about
# a minute of CPU.
function(lunet_add_test name)
  cmake_parse_arguments(T "DATABASE" "PARTS" "SOURCES;LIBS;FUNCTIONS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE project_flags Qt6::Test testsupport ${T_LIBS})
  set(env "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false")
  set(timeout 300)
  if(LUNET_SANITIZE)
    # Any report fails the test: a leak when the test ends (less those of the libraries under us that
    # lsan.supp names), undefined behaviour where it happens.
    list(APPEND env "ASAN_OPTIONS=detect_leaks=1"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0"
      "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1")
    # The sanitizers make a test a few times slower.
    set(timeout 900)
  endif()
  set(runs "${name}")
  if(T_FUNCTIONS)
    set(runs "")
    foreach(fn IN LISTS T_FUNCTIONS)
      list(APPEND runs "${name}.${fn}")
    endforeach()
  endif()
  if(T_PARTS)
    if(NOT T_DATABASE OR T_FUNCTIONS)
      message(FATAL_ERROR "${name}: PARTS is for database tests without FUNCTIONS")
    endif()
    set(runs "")
    foreach(i RANGE 1 ${T_PARTS})
      list(APPEND runs "${name}.part${i}")
    endforeach()
  endif()
  foreach(run IN LISTS runs)
    set(args "")
    set(runenv "${env}")
    if(T_FUNCTIONS)
      string(REPLACE "${name}." "" args "${run}")
    endif()
    if(T_PARTS)
      string(REPLACE "${name}.part" "" i "${run}")
      set(runenv "${env};LUNET_TEST_PART=${i}/${T_PARTS}")
    endif()
    if(T_DATABASE)
      add_test(NAME ${run}.sqlite COMMAND ${name} ${args})
      set_tests_properties(${run}.sqlite PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${runenv};HOTEL_TEST_ENGINE=sqlite")
      add_test(NAME ${run}.postgres COMMAND ${name} ${args})
      set_tests_properties(${run}.postgres PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${runenv};HOTEL_TEST_ENGINE=postgres"
        SKIP_RETURN_CODE 77)
    else()
      add_test(NAME ${run} COMMAND ${name} ${args})
      set_tests_properties(${run} PROPERTIES TIMEOUT ${timeout} ENVIRONMENT "${env}")
    endif()
  endforeach()
endfunction()
