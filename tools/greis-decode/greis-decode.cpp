// greis-decode: the command-line GREIS decoder (being written).
int main() { return 0; }
