/*
 * Starts the cleaner as a program, handing RunQvclean to HostMain under the name qvclean.
 */
#include "cleaner/qvclean.h"

int main(int argc, char** argv) { return qv::HostMain(argc, argv, "qvclean", qv::RunQvclean); }
