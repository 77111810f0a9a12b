# Adds every direct subfolder of the current source folder that has a
# CMakeLists.txt, so each area (tests, benchmarks, fuzz targets) keeps its own.
function(kurno_add_subdirs)
  file(GLOB _dirs LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(d ${_dirs})
    if(IS_DIRECTORY ${d} AND EXISTS ${d}/CMakeLists.txt)
      add_subdirectory(${d})
    endif()
  endforeach()
endfunction()
