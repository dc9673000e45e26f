#include "shell/main_loop.h"

int main() { return game_main(); }
