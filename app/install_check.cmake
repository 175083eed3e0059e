# cmake -DBUILD_DIR=... -DPREFIX=... -P install_check.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                        --component window
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${result}")
endif()

set(entry "${PREFIX}/share/applications/stereo-disparity-mapper.desktop")
file(STRINGS "${entry}" lines)
foreach(key Exec Icon)
  set(value "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^${key}=([^ ]*)")
      set(value "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${key} "${value}")
endforeach()

foreach(path "bin/${Exec}" "share/icons/hicolor/64x64/apps/${Icon}.png")
  if(NOT EXISTS "${PREFIX}/${path}")
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
