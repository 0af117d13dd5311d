/*
 * Reads console lines and hands them to a handler until it returns false or the input runs out.
 * Reading happens in two stages: run_editor_loop takes lines from libedit or from plain standard
 * input, and when that source ends or fails, run_plain_loop goes on with the controlling terminal.
 * A Ctrl-C in the editor, or a handler that returns false, skips the second stage. Both stages
 * share one ConsoleContext, so what the handler keeps there outlives the switch.
 */
#include "console/console_loop.hpp"

#include <histedit.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <utility>

#include "base/threads.hpp"
#include "console/command_line.hpp"
#include "platform/utf8.hpp"

namespace velmora {

namespace {

// Only Interrupted ends the console; the other two send run_console_with on to the plain loop.
enum class ReadFailure { Interrupted, EndOfInput, Error };

// failure has a meaning only while line is empty; a successful read carries EndOfInput as a
// filler.
struct ReadLine {
    std::optional<std::string> line;
    ReadFailure failure = ReadFailure::EndOfInput;
};

// One line from a stream, line end included; none at the end of the input or on an error.
std::optional<std::string> read_stream_line(std::FILE* in) {
    std::string line;
    for (;;) {
        const int c = std::fgetc(in);
        if (c == EOF) break;
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
    }
    // A last line without a line end still counts: "stop" followed by the end of input is
    // returned, and the next call answers nothing.
    if (line.empty()) return std::nullopt;
    return line;
}

// Takes off one line end at most, so "go\r\n" and "go\n" both become "go", while a lone "\r" at
// the end stays.
std::string without_line_end(std::string line) {
    if (line.ends_with("\r\n")) {
        line.resize(line.size() - 2);
    } else if (line.ends_with('\n')) {
        line.pop_back();
    }
    return line;
}

// The prompt has no line end, so without the flush it could sit in the stdout buffer while the
// console already waits for input.
void write_prompt() {
    std::fwrite(console_prompt.data(), 1, console_prompt.size(), stdout);
    (void)std::fflush(stdout);
}

// The editor's reading when it does not edit in place: one line of standard input.
ReadLine read_plain_editor_line(bool with_prompt) {
    // The caller passes true only for an unsupported TERM, so input piped in under an ordinary
    // TERM is read without prompts.
    if (with_prompt) write_prompt();
    auto line = read_stream_line(stdin);
    if (!line) return {std::nullopt, std::ferror(stdin) ? ReadFailure::Error : ReadFailure::EndOfInput};
    if (!is_valid_utf8(*line)) return {std::nullopt, ReadFailure::Error};
    return {without_line_end(std::move(*line)), ReadFailure::EndOfInput};
}

// libedit in place on the terminal. Ctrl-C reaches the editor as a key, not as a signal that
// would end the whole program, and ends the console.
class LineEditor {
public:
    LineEditor() {
        editor_ = el_init("velmora", stdin, stdout, stderr);
        if (!editor_) return;
        // The editor keeps this pointer for the interrupt callback, so the object must stay at its
        // address; run_editor_loop holds it through a unique_ptr.
        el_set(editor_, EL_CLIENTDATA, this);
        el_set(editor_, EL_PROMPT, +[](EditLine*) -> char* { return const_cast<char*>("> "); });
        el_set(editor_, EL_EDITOR, "emacs");
        // "-d" selects the modes used while a line is being edited, so the signal key is switched
        // off just for that time.
        el_set(editor_, EL_SETTY, "-d", "-isig", nullptr);
        // Returning CC_EOF makes el_gets give up the line. The flag is what lets read() tell this
        // from an ordinary end of input.
        el_set(editor_, EL_ADDFN, "velmora-interrupt", "End the console", +[](EditLine* el, int) -> unsigned char {
            LineEditor* self = nullptr;
            el_get(el, EL_CLIENTDATA, &self);
            if (self) self->interrupted_ = true;
            return CC_EOF;
        });
        el_set(editor_, EL_BIND, "^C", "velmora-interrupt", nullptr);
        recall_ = history_init();
        if (recall_) {
            HistEvent event;
            history(recall_, &event, H_SETSIZE, int(console_history_size));
            el_set(editor_, EL_HIST, history, recall_);
        }
    }
    ~LineEditor() {
        // The editor was given the history, so it is ended before the history is freed.
        if (editor_) el_end(editor_);
        if (recall_) history_end(recall_);
    }

    // Lines go into the recall history under the console's own rules.
    void remember(std::string_view line) {
        // The rules are asked first, so they record the line even when libedit has no history to
        // put it in.
        if (!rules_.add(line) || !recall_) return;
        HistEvent event;
        const std::string text(line);
        history(recall_, &event, H_ENTER, text.c_str());
    }

    ReadLine read() {
        // A failed el_init shows up here as an error on the first read, which moves the console to
        // the plain loop.
        if (!editor_) return {std::nullopt, ReadFailure::Error};
        // Cleared before each read, since the callback only ever sets it.
        interrupted_ = false;
        int count = 0;
        const char* text = el_gets(editor_, &count);
        if (interrupted_) {
            std::fputc('\n', stdout);
            (void)std::fflush(stdout);
            return {std::nullopt, ReadFailure::Interrupted};
        }
        if (!text || count <= 0) return {std::nullopt, count < 0 ? ReadFailure::Error : ReadFailure::EndOfInput};
        std::string line(text, std::size_t(count));
        if (!is_valid_utf8(line)) return {std::nullopt, ReadFailure::Error};
        return {without_line_end(std::move(line)), ReadFailure::EndOfInput};
    }

private:
    EditLine* editor_ = nullptr;
    History* recall_ = nullptr;
    ConsoleHistory rules_;
    bool interrupted_ = false;
};

// Step 3: false when the console ended there, true to go on with plain lines.
bool run_editor_loop(ConsoleContext& context, const ConsoleLineHandler& handle) {
    const char* term_env = std::getenv("TERM");
    const bool unsupported = term_env && console_terminal_unsupported(term_env);
    const bool terminal = ::isatty(STDIN_FILENO) == 1;
    std::unique_ptr<LineEditor> editor;
    // An unset TERM counts as supported, so the terminal test alone decides then.
    if (!unsupported && terminal) editor = std::make_unique<LineEditor>();
    for (;;) {
        ReadLine read = editor ? editor->read() : read_plain_editor_line(unsupported);
        if (!read.line) return read.failure != ReadFailure::Interrupted;
        // Remembered before it is handled, so a line the handler rejects can still be recalled and
        // corrected.
        if (editor) editor->remember(*read.line);
        if (!handle(context, *read.line)) return false;
    }
}

// Step 4: the controlling terminal, or standard input when there is none.
void run_plain_loop(ConsoleContext& context, const ConsoleLineHandler& handle) {
    // Standard input may have been a pipe that is now used up; opening the terminal by its device
    // name still reaches the keyboard.
    std::FILE* tty = std::fopen("/dev/tty", "r");
    std::FILE* in = tty ? tty : stdin;
    for (;;) {
        write_prompt();
        auto line = read_stream_line(in);
        // No further source follows this one, so the end of input, a read error and invalid UTF-8
        // all end the console here.
        if (!line || !is_valid_utf8(*line)) break;
        if (!handle(context, *line)) break;
    }
    if (tty) std::fclose(tty);
}

}  // namespace

bool ConsoleHistory::add(std::string_view line) {
    // Only the latest line is compared: "a", "b", "a" keeps three entries, "a", "a" keeps one.
    if (line.empty() || (!lines_.empty() && lines_.back() == line)) return false;
    lines_.emplace_back(line);
    // Each call adds one line at most, so removing one is enough to restore the limit.
    if (lines_.size() > console_history_size) lines_.erase(lines_.begin());
    return true;
}

bool console_terminal_unsupported(std::string_view term) {
    std::string lower(term);
    // The parameter is unsigned char because tolower is undefined for negative values other than
    // EOF, which a plain char above 127 can be.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower == "dumb" || lower == "cons25" || lower == "emacs";
}

void run_console_with(ConsoleContext& context, const ConsoleLineHandler& handle) {
    if (run_editor_loop(context, handle)) run_plain_loop(context, handle);
}

void run_console(ProjectHandle project) {
    ConsoleContext context;
    context.project = std::move(project);
    run_console_with(context, handle_console_line);
}

void console_thread_main(ProjectHandle project) { run_console(std::move(project)); }

void start_console_thread(ProjectHandle project) {
    // The lambda is mutable so that the captured handle can be moved on into the thread's main
    // function instead of copied.
    spawn_detached([project = std::move(project)]() mutable { console_thread_main(std::move(project)); });
}

}  // namespace velmora
