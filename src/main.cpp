// ORVANTE: builds the PC, attaches the terminal to it and starts the program.
int main() { return 0; }
