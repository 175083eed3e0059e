# cmake -DBUILD_DIR=... -DWORK_DIR=... -DCONSUMER_DIR=... -DCXX=... -DGENERATOR=... -P consumer_check.cmake
# Installs the library part of BUILD_DIR into WORK_DIR/prefix, then configures,
# builds and runs the consumer project against it.
set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${ARGN}\n${out}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}" --component development)
foreach(header matching/matching.h stereo/pfm.h panels/picture_file.h)
  if(NOT EXISTS "${prefix}/include/stereo_disparity/${header}")
    message(FATAL_ERROR "not installed: include/stereo_disparity/${header}")
  endif()
endforeach()
# Internal headers stay in the source tree.
foreach(header matching/score_kernel.h matching/picture_planes.h panels/decode_watch.h)
  if(EXISTS "${prefix}/include/stereo_disparity/${header}")
    message(FATAL_ERROR "an internal header was installed: ${header}")
  endif()
endforeach()

# The engine alone: Qt is made unfindable, so the package must not ask for it.
foreach(part engine everything)
  set(build "${WORK_DIR}/${part}")
  set(options -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX})
  if(part STREQUAL "engine")
    list(APPEND options -DENGINE_ONLY=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON)
  endif()
  run("${CMAKE_COMMAND}" -S "${CONSUMER_DIR}" -B "${build}" -G "${GENERATOR}" ${options})
  run("${CMAKE_COMMAND}" --build "${build}")
endforeach()

run("${WORK_DIR}/engine/engine_map")
if(NOT output MATCHES "disparity 3 px")
  message(FATAL_ERROR "the engine's map is not the expected one:\n${output}")
endif()
run("${WORK_DIR}/everything/pfm_round_trip" "${WORK_DIR}/map.pfm")
if(NOT output MATCHES "read back 8 x 6")
  message(FATAL_ERROR "the PFM did not come back:\n${output}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
