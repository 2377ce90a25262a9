#include "window/application.h"

int main(int argc, char** argv) { return dovavev::qt::RunApplication(argc, argv); }
