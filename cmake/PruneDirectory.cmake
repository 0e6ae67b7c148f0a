# cmake -DDIR=<directory> -DKEEP=<list file> -P PruneDirectory.cmake
#   Removes every file below DIR that the list (one path a line, relative to DIR) does not name,
#   then the directories that leaves empty: a directory assembled from sources loses what its
#   sources lost.
cmake_minimum_required(VERSION 3.25)
if(NOT DIR OR NOT KEEP)
  message(FATAL_ERROR "PruneDirectory.cmake needs -DDIR=<directory> and -DKEEP=<list file>")
endif()
file(STRINGS "${KEEP}" keep)
file(GLOB_RECURSE present LIST_DIRECTORIES false RELATIVE "${DIR}" "${DIR}/*")
foreach(file IN LISTS present)
  if(NOT file IN_LIST keep)
    file(REMOVE "${DIR}/${file}")
    message(STATUS "Removed ${DIR}/${file}: its source is gone")
  endif()
endforeach()
# the deepest first: a directory is looked at after what it held
file(GLOB_RECURSE directories LIST_DIRECTORIES true RELATIVE "${DIR}" "${DIR}/*")
list(SORT directories ORDER DESCENDING)
foreach(directory IN LISTS directories)
  if(IS_DIRECTORY "${DIR}/${directory}")
    file(GLOB entries "${DIR}/${directory}/*")
    if(NOT entries)
      file(REMOVE_RECURSE "${DIR}/${directory}")
    endif()
  endif()
endforeach()
