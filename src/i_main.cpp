// Entry point of tamber-setup. Start-up arrives with the command-line services.
int main() { return 0; }
