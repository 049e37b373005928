# cmake -DLUNET_CMAKE=<cmake folder> -DWORK=<scratch folder> -DGENERATOR=<generator> -P LayerCheckTest.cmake
# Configures the small tree of libraries once per case: the sound one passes, each broken one fails
# with the rule it breaks.
cmake_policy(VERSION 3.25)
set(cases
  "sound|"
  "domain-links-ui|staff_domain reaches Qt Widgets"
  "domain-through-interface|staff_domain reaches Qt Widgets"
  "domain-through-qt|core_domain reaches Qt Widgets"
  "clockin-reaches-staff|clockin_domain reaches staff_domain"
  "velmar-links-staff|velmar reaches staff_ui"
  "velmar-links-kit|velmar reaches core_kit, which only the back office's kit"
  "clockin-links-printing|clockin_ui reaches Qt6::PrintSupport, which only"
  "clockin-through-interface|clockin_ui reaches Qt6::Charts, which only"
  "base-links-kit|core_ui reaches core_kit, which only"
  "base-through-qt|core_ui reaches Qt6::OpenGLWidgets, which only"
  "links-unused|staff_domain links clockin_domain but includes none of its headers"
  "includes-unlinked|staff_domain includes headers of clockin_domain .UsesClockin.cpp. but does not link it")
set(failed "")
foreach(c IN LISTS cases)
  string(REPLACE "|" ";" parts "${c}")
  list(GET parts 0 name)
  list(LENGTH parts n)
  set(expected "")
  if(n GREATER 1)
    list(GET parts 1 expected)
  endif()
  file(REMOVE_RECURSE "${WORK}/${name}")
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -S "${LUNET_CMAKE}/tests/layers" -B "${WORK}/${name}" -G "${GENERATOR}"
      "-DLUNET_CMAKE=${LUNET_CMAKE}" "-DCASE=${name}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      list(APPEND failed "${name}: refused a sound tree:\n${err}")
    endif()
  elseif(result EQUAL 0)
    list(APPEND failed "${name}: configured although it breaks the layering")
  elseif(NOT err MATCHES "Layering broken" OR NOT err MATCHES "${expected}")
    list(APPEND failed "${name}: failed without saying '${expected}':\n${err}")
  endif()
endforeach()
if(failed)
  list(JOIN failed "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "layering check: every case as expected")
