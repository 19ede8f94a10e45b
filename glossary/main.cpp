/*
 * Hands RunQvtopics to HostMain and returns its result as exit code.
 */
#include "glossary/qvtopics.h"

int main(int argc, char** argv) { return qv::HostMain(argc, argv, qv::RunQvtopics); }
