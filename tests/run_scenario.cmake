# Runs one scenario script in a fresh program folder and compares
# everything it printed with the expected output beside it; the folder's
# path reads as <dir> there.
get_filename_component(dir ${SCRIPT} DIRECTORY)
get_filename_component(name ${SCRIPT} NAME_WE)
set(expected_file ${dir}/${name}.out)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
# NAME.dirs beside a script names folders to make in the program folder
# first, one a line: a folder called TradeLog.txt makes every save fail.
if(EXISTS ${dir}/${name}.dirs)
  file(STRINGS ${dir}/${name}.dirs folders)
  foreach(folder ${folders})
    file(MAKE_DIRECTORY ${WORK}/${folder})
  endforeach()
endif()
execute_process(
  COMMAND ${RUNNER} --dir ${WORK} ${SCRIPT}
  OUTPUT_VARIABLE actual
  ERROR_VARIABLE errors
  RESULT_VARIABLE status
  TIMEOUT 120)
string(REPLACE "${WORK}" "<dir>" actual "${actual}")
if(NOT EXISTS ${expected_file})
  message(FATAL_ERROR "no expected output ${expected_file}; the script printed:\n${actual}")
endif()
file(READ ${expected_file} expected)
if(NOT status EQUAL 0 OR NOT actual STREQUAL expected)
  message(FATAL_ERROR "scenario ${name} (exit ${status})\n--- expected\n${expected}--- actual\n${actual}--- errors\n${errors}")
endif()
