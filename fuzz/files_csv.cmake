# Project files: CSV base, log import and every project file reader.
varnex_fuzzer(files_csv SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_csv.cpp DEPS varnex_files)
