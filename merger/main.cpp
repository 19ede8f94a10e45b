/*
 * The process's exit status is whatever `HostMain` returns, given `RunQvfuse`.
 */
#include "merger/qvfuse.h"

int main(int argc, char** argv) { return qv::HostMain(argc, argv, "qvfuse", qv::RunQvfuse); }
