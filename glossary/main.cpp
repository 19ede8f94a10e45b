/*
 * Passes the command line and RunQvtopics to HostMain.
 */
#include "glossary/qvtopics.h"

int main(int argc, char** argv) { return qv::HostMain(argc, argv, "qvtopics", qv::RunQvtopics); }
