/*
 * Runs the console loop in a forked child and watches it from outside, as a user at a terminal
 * would. The child usually sits on a pseudo-terminal: the test types into the other end and
 * gathers the screen, while a separate pipe reports each line the interpreter is handed and a
 * final "END". Keeping the two apart means echoed keys cannot be mistaken for lines handed over.
 * Both streams pile up over the life of a test, so the waits look for text in all that has been
 * seen so far. The cases cover the line editor, plain reading, piped input and a process with no
 * terminal.
 */
#include "console/console_loop.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "console/command_line.hpp"

using namespace velmora;

namespace {

// A write may take only part of the text, so the rest is sent in further rounds. A failure ends it
// silently; the test then notices because the text it waits for does not come.
void write_all(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n <= 0) return;
        text.remove_prefix(std::size_t(n));
    }
}

// Reads what the descriptor gives until `wanted` has appeared, or the deadline passed.
bool read_until(int fd, std::string& seen, std::string_view wanted, std::chrono::seconds limit = std::chrono::seconds(20)) {
    // Fixed once, so output that trickles in cannot stretch the wait: each round polls only for
    // the time still left.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (seen.find(wanted) == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the top, where the remaining time decides
        // whether to go on.
        if (::poll(&p, 1, int(left.count())) <= 0) continue;
        char buffer[512];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0) return seen.find(wanted) != std::string::npos;
        // Appended rather than replaced, because the wanted text may arrive split over two reads.
        seen.append(buffer, std::size_t(n));
    }
    return true;
}

// Each line the interpreter is handed, as "[line]" with its bytes, on the report pipe; then
// "END" when the console ended and the process goes on.
void console_child(int report) {
    ConsoleContext context;
    // Each line is reported before it is handled, so a line that ends the console, such as "exit",
    // still appears ahead of "END".
    run_console_with(context, [report](ConsoleContext& ctx, std::string_view line) {
        std::string framed = "[";  // appended: GCC 12 misreads a literal + a temporary string
        framed += line;
        framed += "]";
        write_all(report, framed);
        return handle_console_line(ctx, line);
    });
    // Reached only when the loop returns. The _exit after it ends the forked copy there, without
    // running the exit handlers inherited from the test program or going on with its tests.
    write_all(report, "END");
    ::_exit(0);
}

// The console on a pseudo-terminal that is the child's controlling terminal.
struct TerminalConsole {
    // Above zero while there is a child to reap; -1 before the fork and again after exit_status
    // has collected it.
    pid_t pid = -1;
    int terminal = -1;  // the terminal's other end: what the user types and sees
    int report = -1;
    std::string screen;
    std::string lines;

    // `stdin_text` set: standard input is a pipe holding it, the terminal stays controlling.
    explicit TerminalConsole(const char* term, const char* stdin_text = nullptr) {
        int report_pipe[2];
        int input_pipe[2] = {-1, -1};
        if (::pipe(report_pipe) != 0) return;
        if (stdin_text && ::pipe(input_pipe) != 0) return;
        // The child gets the new terminal as its standard input, output and error and as its
        // controlling terminal; the parent keeps the other end.
        pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
        if (pid == 0) {
            ::close(report_pipe[0]);
            ::setenv("TERM", term, 1);
            ::unsetenv("TERM_PROGRAM");
            // Only standard input is replaced. The child also closes its copy of the pipe's
            // writing end, since it would otherwise hold its own input open and never see the end
            // of it.
            if (stdin_text) {
                ::close(input_pipe[1]);
                ::dup2(input_pipe[0], STDIN_FILENO);
            }
            // Does not return, so the child never runs the parent's half below.
            console_child(report_pipe[1]);
        }
        ::close(report_pipe[1]);
        report = report_pipe[0];
        if (stdin_text) {
            ::close(input_pipe[0]);
            // Closing the writing end right after this is what gives the child its end of input.
            write_all(input_pipe[1], stdin_text);
            ::close(input_pipe[1]);
        }
    }
    // Stops a child that a failed assertion left running. The test on pid matters: with -1,
    // waitpid would take any child, and kill would signal every process the user may signal.
    ~TerminalConsole() {
        if (pid > 0 && ::waitpid(pid, nullptr, WNOHANG) == 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        if (terminal >= 0) ::close(terminal);
        if (report >= 0) ::close(report);
    }
    bool prompt_shown(std::size_t count) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (prompts() < count && std::chrono::steady_clock::now() < deadline) {
            // Waits for a text that is not expected to appear, so each call just gathers up to a
            // second of output before the prompts are counted again.
            read_until(terminal, screen, "\x01never", std::chrono::seconds(1));
        }
        return prompts() >= count;
    }
    // Counts over the whole screen text so far, so a later prompt is awaited by its running
    // number: prompt_shown(2) for the second.
    std::size_t prompts() const {
        std::size_t n = 0;
        for (std::size_t at = screen.find("> "); at != std::string::npos; at = screen.find("> ", at + 2)) ++n;
        return n;
    }
    void type(std::string_view keys) { write_all(terminal, keys); }
    bool handed(std::string_view wanted) { return read_until(report, lines, wanted); }
    // The exit status once the console ended on its own; -1 when it did not end normally.
    int exit_status() {
        // This waitpid has no time limit, so the tests first wait for "END". A child ended by a
        // signal gives -1, which keeps it apart from a normal exit with 0.
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return -1;
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

}  // namespace

TEST(ConsoleHistory, KeepsAHundredLinesWithoutEmptyLinesOrRepeats) {
    ConsoleHistory history;
    EXPECT_FALSE(history.add(""));
    EXPECT_TRUE(history.add("help"));
    EXPECT_FALSE(history.add("help"));
    // A leading space makes this a different line. Only a repeat of the line stored last is
    // refused, which is why "help" can be added again next.
    EXPECT_TRUE(history.add(" status"));
    EXPECT_TRUE(history.add("help"));
    EXPECT_EQ(history.lines(), (std::vector<std::string>{"help", " status", "help"}));
    for (int i = 0; i < 120; ++i) history.add("line " + std::to_string(i));
    ASSERT_EQ(history.lines().size(), console_history_size);
    // Of the 120 numbered lines the last hundred stay, 20 to 119; the three older entries are
    // pushed out too.
    EXPECT_EQ(history.lines().front(), "line 20");
    EXPECT_EQ(history.lines().back(), "line 119");
}

TEST(ConsoleTerminal, UnsupportedTerminalsWhateverTheCase) {
    for (const char* term : {"dumb", "DUMB", "cons25", "Emacs"}) EXPECT_TRUE(console_terminal_unsupported(term)) << term;
    // The name has to match as a whole, so "dumb2" passes, and so does an empty name.
    for (const char* term : {"xterm", "", "dumb2", "xterm-kitty"}) EXPECT_FALSE(console_terminal_unsupported(term)) << term;
}

TEST(ConsoleLoop, EnterRecallAndExitOnTheLineEditor) {
    TerminalConsole console("xterm");
    ASSERT_TRUE(console.prompt_shown(1));
    // Enter sends a carriage return to the line editor, hence \r here and \n where lines are read
    // plainly.
    console.type("\r");
    ASSERT_TRUE(console.handed("[]")) << "an empty line is handed over";
    console.type("one\r");
    ASSERT_TRUE(console.handed("[one]"));
    console.type("two\r");
    ASSERT_TRUE(console.handed("[two]"));
    console.type("two\r");
    // Waits for the pair, because a single "[two]" is already in the gathered text and would match
    // at once.
    ASSERT_TRUE(console.handed("[two][two]"));
    // Up twice: "two" is stored once and the empty line not at all, so it lands on "one".
    console.type("\x1b[A\x1b[A\r");
    ASSERT_TRUE(console.handed("[two][one]")) << console.lines;
    console.type("exit\r");
    ASSERT_TRUE(console.handed("[exit]END")) << console.lines;
    EXPECT_EQ(console.exit_status(), 0);
}

TEST(ConsoleLoop, CtrlCEndsTheConsoleButNotTheProgram) {
    TerminalConsole console("xterm");
    ASSERT_TRUE(console.prompt_shown(1));
    // The byte 0x03 is what a terminal sends for Ctrl-C.
    console.type("half a line\x03");
    ASSERT_TRUE(console.handed("END")) << console.lines;
    EXPECT_EQ(console.lines, "END") << "the unfinished line is not handed over";
    // Death by SIGINT would give -1 here.
    EXPECT_EQ(console.exit_status(), 0) << "no signal reached the process";
}

TEST(ConsoleLoop, CtrlDGoesOnWithPlainLinesOnTheTerminal) {
    TerminalConsole console("xterm");
    ASSERT_TRUE(console.prompt_shown(1));
    // The first Ctrl-D (0x04) leaves the line editor; the second prompt shows that plain reading
    // has taken over, and typing has to wait for it.
    console.type("\x04");
    ASSERT_TRUE(console.prompt_shown(2));
    console.type("status\n");
    ASSERT_TRUE(console.handed("[status\n]")) << "plain lines keep their line end";
    // In plain reading, Ctrl-D at the start of a line is the end of input, and that ends the
    // console.
    console.type("\x04");
    ASSERT_TRUE(console.handed("END"));
    EXPECT_EQ(console.exit_status(), 0);
}

TEST(ConsoleLoop, APipeIsReadWithoutPromptThenTheTerminalTakesOver) {
    TerminalConsole console("xterm", "help\n");
    // The piped line arrives without its line end, unlike the plain lines read after Ctrl-D.
    ASSERT_TRUE(console.handed("[help]"));
    ASSERT_TRUE(console.prompt_shown(1));
    // The byte 0xff cannot occur in UTF-8. The line is not handed over, as the exact comparison
    // below shows.
    console.type("\xff\n");
    ASSERT_TRUE(console.handed("END")) << "a line that is not UTF-8 ends the plain loop";
    EXPECT_EQ(console.lines, "[help]END");
    EXPECT_EQ(console.exit_status(), 0);
}

TEST(ConsoleLoop, AnUnsupportedTerminalGetsThePromptAndPlainReading) {
    TerminalConsole console("DUMB");
    ASSERT_TRUE(console.prompt_shown(1));
    console.type("help\n");
    ASSERT_TRUE(console.handed("[help]"));
    console.type("quit\n");
    ASSERT_TRUE(console.handed("[quit]END"));
    EXPECT_EQ(console.exit_status(), 0);
}

TEST(ConsoleLoop, WithoutTerminalAndWithoutInputOnePromptThenTheEnd) {
    int output[2];
    int report[2];
    ASSERT_EQ(::pipe(output), 0);
    ASSERT_EQ(::pipe(report), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::setsid();  // no controlling terminal
        ::setenv("TERM", "xterm", 1);
        // Gives the end of input on the first read.
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, STDIN_FILENO);
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::close(report[0]);
        console_child(report[1]);
    }
    ::close(output[1]);
    ::close(report[1]);
    std::string lines;
    EXPECT_TRUE(read_until(report[0], lines, "END"));
    std::string printed;
    // Gathers all output. The parent has closed its own writing end, so the child's exit ends the
    // stream and the wait stops before its two seconds are up.
    read_until(output[0], printed, "\x01never", std::chrono::seconds(2));
    EXPECT_EQ(lines, "END");
    EXPECT_EQ(printed, "> ");
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    ::close(output[0]);
    ::close(report[0]);
}
