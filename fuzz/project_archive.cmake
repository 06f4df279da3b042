# Project archive unpacking: arbitrary bytes as a .tcs file.
varnex_fuzzer(project_archive SOURCES ${CMAKE_CURRENT_LIST_DIR}/project_archive.cpp DEPS varnex_project)
