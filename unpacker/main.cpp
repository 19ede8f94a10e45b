/*
 * Runs RunQvsplit under HostMain, whose return value becomes the exit status.
 */
#include "platform/process.h"
#include "unpacker/qvsplit.h"

int main(int argc, char** argv) { return qv::HostMain(argc, argv, "qvsplit", qv::RunQvsplit); }
