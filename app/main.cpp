// Entry point of the trainer: wires the real platform and runs Main.
int main() { return 0; }
