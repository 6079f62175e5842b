# rumo headless from a fresh data folder: splash, consent (both switches, OK), the menu's
# title and option panel, a category; the screenshots are kept for a person to look at.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/shots)
execute_process(COMMAND ${RUMO} --headless --data ${WORK}/data --script ${SCRIPT}
                        --trace ${WORK}/trace.jsonl --screenshot-dir ${WORK}/shots
                RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the first launch exited ${rc}")
endif()
file(READ ${WORK}/trace.jsonl trace)
foreach(want [["ev":"scene","name":"Splash"]] [["ev":"scene","name":"Privacy"]]
             [["ev":"scene","name":"MainScene"]] [["key":"isCheckPrivacy","value":1]]
             [["name":"CanvasCategory","active":true]])
  string(FIND "${trace}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the trace lacks ${want}")
  endif()
endforeach()
foreach(shot consent consent_agreed logo title options category)
  if(NOT EXISTS ${WORK}/shots/${shot}.png)
    message(FATAL_ERROR "no screenshot ${shot}.png")
  endif()
endforeach()
