# Every tests/fuzz/NAME_fuzz.cpp is a fuzz target NAME, with its committed inputs in seeds/NAME:
# the fuzz build makes libFuzzer programs of them, the main build replays the seeds as tests.
file(GLOB VELMORA_FUZZ_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_fuzz.cpp)
set(VELMORA_FUZZ_TARGETS)
foreach(source ${VELMORA_FUZZ_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  string(REGEX REPLACE "_fuzz$" "" name ${name})
  list(APPEND VELMORA_FUZZ_TARGETS ${name})
endforeach()
list(SORT VELMORA_FUZZ_TARGETS)
