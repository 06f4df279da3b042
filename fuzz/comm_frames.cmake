# Controller communication: answer checking, reception, request parsing, command texts.
varnex_fuzzer(comm_frames SOURCES ${CMAKE_CURRENT_LIST_DIR}/comm_frames.cpp DEPS varnex_comm)
