#include "cli/orvale.h"

int main(int argc, char** argv) { return orvale::runOrvale(argc, argv); }
