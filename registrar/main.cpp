/*
 * Enters QVENROL through HostMain, whose result becomes the process's exit code.
 */
#include "registrar/qvenrol.h"

int main(int argc, char** argv) { return qv::HostMain(argc, argv, "qvenrol", qv::RunQvenrol); }
