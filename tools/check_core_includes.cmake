# Fails when a source under CORE_DIR includes a header of a layer above it:
# by default src/ui or src/app. Code without screens reaches them only
# through interfaces the app shell installs (AppNavigation, Feedback::Screens,
# CartFeedback, ...). FORBID names other folders (an alternation of paths
# under src/), for the layers below the state holders and the engines below
# the core.
#   cmake -DCORE_DIR=<folder> [-DFORBID="core|ui|app"] -P check_core_includes.cmake
if(NOT CORE_DIR OR NOT IS_DIRECTORY "${CORE_DIR}")
  message(FATAL_ERROR "CORE_DIR is not a folder: '${CORE_DIR}'")
endif()
if(NOT FORBID)
  set(FORBID "ui|app")
endif()

file(GLOB_RECURSE sources LIST_DIRECTORIES false
     "${CORE_DIR}/*.h" "${CORE_DIR}/*.hpp" "${CORE_DIR}/*.cpp" "${CORE_DIR}/*.cc" "${CORE_DIR}/*.inl")
list(LENGTH sources count)
if(count EQUAL 0)
  # A wrong folder must not pass for a clean one.
  message(FATAL_ERROR "no sources found under ${CORE_DIR}")
endif()

set(offences 0)
foreach(source IN LISTS sources)
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"](\\./|\\.\\./)*(src/)?(${FORBID})/")
      file(RELATIVE_PATH shown "${CORE_DIR}" "${source}")
      message(SEND_ERROR "${shown}: ${line}")
      math(EXPR offences "${offences} + 1")
    endif()
  endforeach()
endforeach()

if(offences GREATER 0)
  message(FATAL_ERROR "${offences} include(s) of src/${FORBID} under ${CORE_DIR}")
endif()
message(STATUS "${count} sources under ${CORE_DIR} include nothing of src/${FORBID}")
