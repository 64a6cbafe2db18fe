# The runner's exit status: 1 when an expectation failed, 2 with the line
# and the reason when the script cannot run.
function(expect_run script status stdout_regex stderr_regex)
  file(WRITE ${WORK}/case.script "${script}")
  execute_process(COMMAND ${RUNNER} ${WORK}/case.script
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL status OR NOT out MATCHES "${stdout_regex}" OR NOT err MATCHES "${stderr_regex}")
    message(FATAL_ERROR "script:\n${script}\nexit ${result} (expected ${status})\nout: ${out}\nerr: ${err}")
  endif()
endfunction()

file(MAKE_DIRECTORY ${WORK})
expect_run("expect ET_InvestAmount 100\n" 0 "^$" "")
expect_run("\n# comment\nexpect ET_InvestAmount 99\n" 1 "FAIL line 3: ET_InvestAmount is '100', expected '99'" "")
expect_run("show ET_Text1\nfrobnicate ET_Text1\nshow ET_Text2\n" 2 "^ET_Text1=Team1\n$" "line 2: unknown command frobnicate")
expect_run("click NoSuchControl\n" 2 "^$" "line 1: unknown control NoSuchControl")
expect_run("choose RGroupRounding 3\n" 2 "^$" "line 1: bad item index 3")
expect_run("show ET_Text1.nonsense\n" 2 "" "line 1: unknown item ET_Text1.nonsense")
expect_run("type ET_Invest1 5\n" 0 "refused: ET_Invest1 is disabled" "")
expect_run("key ET_Input1 Ctrl+V, Ctrl+C\n" 2 "^$" "line 1: bad key Ctrl\\+V, Ctrl\\+C")
expect_run("key ET_Invest1 Ctrl+V\n" 0 "refused: ET_Invest1 is disabled" "")
expect_run("setclipboard a\\tb\nshow clipboard\n" 0 "^clipboard=a\tb\n$" "")
