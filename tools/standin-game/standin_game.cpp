// A stand-in for a game executable of the family. Started the way the setup program
// starts a game ("@" and a response file), it expands its response files, reads the
// main and extra configuration files it is pointed at (or those in its configuration
// directory: its own directory when it may write there, else the family's per-user
// data directory $XDG_DATA_HOME/tamber-zarn, by default ~/.local/share), writes
// everything it received to a log and exits with a status the test chooses.
//
// Environment:
//   TAMBER_STANDIN_LOG     the log file; lines are appended (nothing is logged when unset)
//   TAMBER_STANDIN_EXIT    the exit status (default 0)
//   TAMBER_STANDIN_SIGNAL  when set, the stand-in ends itself with this signal instead
//   TAMBER_STANDIN_SAY     when set, printed as a line on standard output and one on
//                          standard error, as a game prints its start-up messages
//
// Log lines, one fact each ("key value", the value running to the end of the line):
//   start                       a run begins
//   exe PATH                    argument 0
//   arg TEXT                    each argument as received, in order
//   response PATH               a response file being read
//   response-perms OCTAL        its permission bits
//   response-dir-perms OCTAL    the permission bits of the directory holding it
//   line TEXT                   each line of that file as written (line end removed)
//   item TEXT                   each argument after expansion (positions 1 ...)
//   config-main PATH read|missing, config-extra PATH read|missing
//   config-main-perms OCTAL, config-extra-perms OCTAL   (files that exist)
//   var-main NAME VALUE, var-extra NAME VALUE   each entry as the game takes it
//   terminal cooked|raw         standard input is a terminal: whether it reads lines with echo
//   error TEXT                  a response-file error (the run then ends)
//   exit STATUS                 the run ends normally with this status
//
// Deliberately standard C++ only: no code is shared with the setup program.

#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr size_t MAX_ARGS = 100;

struct GameFiles {
    const char *name;
    const char *main_config;
    const char *extra_config;
};

constexpr GameFiles game_files[] = {
    {"zarn", "default.cfg", "tamber-zarn.cfg"},
    {"gravane", "gravane.cfg", "tamber-gravane.cfg"},
    {"varka", "varka.cfg", "tamber-varka.cfg"},
    {"kestel", "kestel.cfg", "tamber-kestel.cfg"},
};

std::ofstream log_file;

void Log(const std::string &key, const std::string &value) {
    if (log_file.is_open()) {
        log_file << key << ' ' << value << '\n';
        log_file.flush();
    }
}

void LogKey(const std::string &key) {
    if (log_file.is_open()) {
        log_file << key << '\n';
        log_file.flush();
    }
}

std::string Octal(std::filesystem::perms perms) {
    char text[8];
    std::snprintf(text, sizeof(text), "%03o", static_cast<unsigned>(perms) & 07777u);
    return text;
}

[[noreturn]] void Fail(const std::string &message) {
    Log("error", message);
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(255);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Splits a response file's text into arguments: blanks separate them; a double quote
// starts an argument that runs to the next double quote on the same line.
std::vector<std::string> SplitResponseText(const std::string &text, const std::string &file_name,
                                           size_t first_position) {
    std::vector<std::string> items;
    size_t i = 0;
    while (i < text.size()) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        if (first_position + items.size() >= MAX_ARGS) {
            Fail("Too many arguments in the response file!");
        }
        if (text[i] == '"') {
            const size_t start = ++i;
            while (i < text.size() && text[i] != '"' && text[i] != '\n') {
                ++i;
            }
            if (i >= text.size() || text[i] == '\n') {
                Fail("Quotes unclosed in response file '" + file_name + "'");
            }
            items.push_back(text.substr(start, i - start));
            ++i;
        } else {
            const size_t start = i;
            while (i < text.size() && !IsBlank(text[i])) {
                ++i;
            }
            items.push_back(text.substr(start, i - start));
        }
    }
    return items;
}

void LogResponseFile(const std::string &file_name, const std::string &text) {
    Log("response", file_name);
    std::error_code error;
    const std::filesystem::path path(file_name);
    const auto status = std::filesystem::status(path, error);
    if (!error) {
        Log("response-perms", Octal(status.permissions()));
    }
    std::filesystem::path dir = path.parent_path();
    if (dir.empty()) {
        dir = ".";
    }
    const auto dir_status = std::filesystem::status(dir, error);
    if (!error) {
        Log("response-dir-perms", Octal(dir_status.permissions()));
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        Log("line", line);
    }
}

// Replaces args[position] by the arguments read from the file it names.
void InsertResponseFile(std::vector<std::string> &args, size_t position, const std::string &file_name) {
    std::ifstream in(file_name, std::ios::binary);
    if (!in) {
        std::printf("\nNo such response file!\n");
        Log("error", "No such response file: " + file_name);
        std::exit(1);
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::printf("Found response file %s!\n", file_name.c_str());
    LogResponseFile(file_name, text);
    if (position >= MAX_ARGS) {
        Fail("Too many arguments up to the response file!");
    }
    const std::vector<std::string> items = SplitResponseText(text, file_name, position);
    if (position + items.size() + (args.size() - position - 1) > MAX_ARGS - 1) {
        Fail("Too many arguments following the response file!");
    }
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(position));
    args.insert(args.begin() + static_cast<std::ptrdiff_t>(position), items.begin(), items.end());
}

bool EqualsIgnoringCase(const std::string &a, const std::string &b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The first position of a parameter that leaves `count` arguments after it; 0 when absent.
size_t FindParameter(const std::vector<std::string> &args, const std::string &name, size_t count) {
    for (size_t i = 1; i + count < args.size(); ++i) {
        if (EqualsIgnoringCase(args[i], name)) {
            return i;
        }
    }
    return 0;
}

void ExpandResponseFiles(std::vector<std::string> &args) {
    for (size_t i = 1; i < args.size(); ++i) {
        if (!args[i].empty() && args[i][0] == '@') {
            InsertResponseFile(args, i, args[i].substr(1));
        }
    }
    for (;;) {
        const size_t p = FindParameter(args, "-response", 1);
        if (p == 0) {
            break;
        }
        args[p] = "-_";
        InsertResponseFile(args, p + 1, args[p + 1]);
    }
}

const GameFiles &GameOf(const std::string &exe) {
    const std::string file = std::filesystem::path(exe).filename().string();
    for (const GameFiles &game : game_files) {
        if (file.find(game.name) != std::string::npos) {
            return game;
        }
    }
    return game_files[0];
}

// Where the family keeps its configuration files when -config and -extraconfig do not
// say: the executable's directory when this process may write there, else the
// per-user data directory.
std::filesystem::path ConfigDir(const std::string &exe) {
    const std::filesystem::path dir = std::filesystem::path(exe).parent_path();
    if (access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) == 0) {
        return dir;
    }
    const char *data_home = std::getenv("XDG_DATA_HOME");
    if (data_home != nullptr && *data_home != '\0') {
        return std::filesystem::path(data_home) / "tamber-zarn";
    }
    const char *home = std::getenv("HOME");
    return std::filesystem::path(home != nullptr ? home : "") / ".local" / "share" / "tamber-zarn";
}

// Reads one configuration file the way the games read it and logs every entry.
void ReadConfigFile(const std::string &which, const std::string &path) {
    std::FILE *file = std::fopen(path.c_str(), "r");
    Log("config-" + which, path + (file != nullptr ? " read" : " missing"));
    if (file == nullptr) {
        return;
    }
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (!error) {
        Log("config-" + which + "-perms", Octal(status.permissions()));
    }
    char name[80];
    char value[100];
    while (!std::feof(file)) {
        if (std::fscanf(file, "%79s %99[^\n]\n", name, value) != 2) {
            // Only the end of the file (or a read error) stops a scan short.
            if (std::ferror(file)) {
                break;
            }
            continue;
        }
        std::string text = value;
        while (!text.empty() && (static_cast<unsigned char>(text.back()) < 32 || text.back() == 127)) {
            text.pop_back();
        }
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
            text = text.substr(1, text.size() - 2);
        }
        Log("var-" + which, std::string(name) + " " + text);
    }
    std::fclose(file);
}

}  // namespace

int main(int argc, char **argv) {
    if (const char *log_path = std::getenv("TAMBER_STANDIN_LOG"); log_path != nullptr && *log_path != '\0') {
        log_file.open(log_path, std::ios::app);
    }
    std::vector<std::string> args(argv, argv + argc);
    LogKey("start");
    Log("exe", args.empty() ? std::string() : args[0]);
    for (size_t i = 1; i < args.size(); ++i) {
        Log("arg", args[i]);
    }

    if (termios modes = {}; tcgetattr(STDIN_FILENO, &modes) == 0) {
        Log("terminal", (modes.c_lflag & ICANON) && (modes.c_lflag & ECHO) ? "cooked" : "raw");
    }
    if (const char *say = std::getenv("TAMBER_STANDIN_SAY"); say != nullptr) {
        std::printf("%s (standard output)\n", say);
        std::fflush(stdout);
        std::fprintf(stderr, "%s (standard error)\n", say);
    }

    ExpandResponseFiles(args);
    for (size_t i = 1; i < args.size(); ++i) {
        Log("item", args[i]);
    }

    const std::string exe = args.empty() ? std::string() : args[0];
    const GameFiles &game = GameOf(exe);
    const std::filesystem::path config_dir = ConfigDir(exe);
    const size_t config = FindParameter(args, "-config", 1);
    const size_t extra = FindParameter(args, "-extraconfig", 1);
    ReadConfigFile("main", config != 0 ? args[config + 1] : (config_dir / game.main_config).string());
    ReadConfigFile("extra", extra != 0 ? args[extra + 1] : (config_dir / game.extra_config).string());

    if (const char *signal_text = std::getenv("TAMBER_STANDIN_SIGNAL"); signal_text != nullptr) {
        LogKey("signal");
        log_file.close();
        std::signal(std::atoi(signal_text), SIG_DFL);
        std::raise(std::atoi(signal_text));
    }
    int status = 0;
    if (const char *exit_text = std::getenv("TAMBER_STANDIN_EXIT"); exit_text != nullptr) {
        status = std::atoi(exit_text);
    }
    Log("exit", std::to_string(status));
    return status;
}
