#pragma once
// A stand-in print spooler for tests: a folder of small sh scripts named lp,
// lpr, lpq and lpstat that record what they are given. Each job of lp or lpr
// leaves jobN.argv (its arguments, each ended by a zero byte), jobN.parent
// (the process that started it), jobN.pid (its own), jobN.eof once its input
// has ended, jobN.data once it has kept the whole job, and jobN.stopped when
// it was ended by SIGTERM. Their behaviour is set through files in the
// folder, so a test can change it between jobs. A client still running when
// the fake goes is killed with it.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>

#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include "headless/host_temp_folder.h"

namespace orvante::testing {
inline namespace spooler_support {

using TempFolder = HostTempFolder;

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::optional<std::string> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class FakeSpooler {
public:
    // How the fake lp or lpr treats a job.
    enum class Mode {
        Print,     // reads everything, keeps it, exits 0
        Fail,      // reads everything, keeps nothing, exits 1
        Refuse,    // exits 1 at once without reading
        Stall,     // never reads, never exits
        SlowExit,  // reads everything, keeps it, exits 0 only after the exit delay
        Slow,      // reads 4 KiB every 10 ms, keeps it all, exits 0
    };

    FakeSpooler() { bin_ = folder_.Root(); }
    ~FakeSpooler() {
        KillLeftOver(bin_ / "lpstat.pid");
        for (int job = 1; job <= JobsStarted(); ++job)
            KillLeftOver(bin_ / ("job" + std::to_string(job) + ".pid"));
    }
    FakeSpooler(const FakeSpooler&) = delete;
    FakeSpooler& operator=(const FakeSpooler&) = delete;

    const std::filesystem::path& Folder() const { return bin_; }

    // The spooler client scripts; lpstat and lpq answer from the files the
    // setters below write.
    void InstallLp() { InstallClient("lp"); }
    void InstallLpr() { InstallClient("lpr"); }
    void InstallLpstat() {
        Script("lpstat", R"SH(d=)SH" + Quoted() + R"SH(
[ "$LC_ALL" = C ] || { echo "Planificateur en cours"; exit 0; }
printf '%s\000' "$@" >> "$d/lpstat.calls"
echo $$ > "$d/lpstat.pid"
if [ -f "$d/lpstat.stall" ]; then
  trap '/bin/touch "$d/lpstat.stopped"; exit 143' TERM
  /bin/sleep 60
fi
case "$1" in
  -r) if [ -f "$d/scheduler" ]; then echo "scheduler is running"; else echo "scheduler is not running"; fi ;;
  -d) if [ -f "$d/default" ]; then echo "system default destination: $(/bin/cat "$d/default")"; else echo "no system default destination"; fi ;;
  -a) if [ -f "$d/accepting.$2" ]; then echo "$2 $(/bin/cat "$d/accepting.$2") since Jan 01 00:00"; else echo "lpstat: Invalid destination name in list \"$2\"." >&2; exit 1; fi ;;
esac
exit 0
)SH");
    }
    void InstallLpq() {
        Script("lpq", R"SH(d=)SH" + Quoted() + R"SH(
printf '%s\000' "$@" >> "$d/lpq.calls"
[ -f "$d/lpq.ok" ] && exit 0
exit 1
)SH");
    }

    void SetMode(Mode mode) {
        const char* names[] = {"print", "fail", "refuse", "stall", "slowexit", "slow"};
        WriteFile(bin_ / "lp.mode", names[static_cast<int>(mode)]);
    }
    // What a failing lp or lpr says on its error output (Fail, Refuse).
    void SetMessage(const std::string& text) { WriteFile(bin_ / "lp.message", text); }
    void SetSchedulerRunning(bool running) { Flag("scheduler", running); }
    void SetDefault(const std::string& queue) { WriteFile(bin_ / "default", queue); }
    // "accepting requests" or "not accepting requests" for a known queue.
    void SetQueue(const std::string& queue, bool accepting) {
        WriteFile(bin_ / ("accepting." + queue),
                  accepting ? "accepting requests" : "not accepting requests");
    }
    void SetLpqAnswers(bool ok) { Flag("lpq.ok", ok); }
    // lpstat answers only after a minute (a scheduler that hangs).
    void SetLpstatStalls(bool stalls) { Flag("lpstat.stall", stalls); }
    // Whether a query was run, and whether one was stopped (SIGTERM).
    bool LpstatRan() const { return std::filesystem::exists(bin_ / "lpstat.pid"); }
    bool LpstatStopped() const { return std::filesystem::exists(bin_ / "lpstat.stopped"); }
    // How long SlowExit's client waits after keeping its job (60 s unless set).
    void SetExitDelay(double seconds) { WriteFile(bin_ / "lp.delay", std::to_string(seconds)); }
    // A printer that is ready: lp and lpstat installed, the scheduler
    // running, and "office" the default destination, accepting jobs.
    void MakeReady() {
        InstallLp();
        InstallLpstat();
        SetSchedulerRunning(true);
        SetDefault("office");
        SetQueue("office", true);
    }

    // The environment the device is given: the fake folder alone on PATH,
    // so no real spooler program is ever found.
    std::vector<std::string> Environment(std::vector<std::string> more = {}) const {
        more.insert(more.begin(), "PATH=" + bin_.string());
        return more;
    }

    std::optional<std::vector<std::string>> JobArguments(int job) const {
        return Split(ReadFile(bin_ / ("job" + std::to_string(job) + ".argv")));
    }
    std::optional<std::string> JobData(int job) const {
        return ReadFile(bin_ / ("job" + std::to_string(job) + ".data"));
    }
    // Whether the job's client read its input to the end, and whether it
    // was stopped (SIGTERM) before it ended by itself.
    bool JobSawEndOfInput(int job) const { return Exists(job, "eof"); }
    bool JobStopped(int job) const { return Exists(job, "stopped"); }
    // The process that started the job's client: the program printing.
    std::optional<int> JobParent(int job) const {
        const auto text = ReadFile(bin_ / ("job" + std::to_string(job) + ".parent"));
        if (!text || text->empty()) return std::nullopt;
        return std::stoi(*text);
    }
    // How many bytes of its input the client has read so far.
    size_t JobBytesRead(int job) const {
        std::error_code error;
        for (const char* end : {".part", ".data"}) {
            const auto size =
                std::filesystem::file_size(bin_ / ("job" + std::to_string(job) + end), error);
            if (!error) return static_cast<size_t>(size);
        }
        return 0;
    }
    int JobsStarted() const {
        int n = 0;
        while (std::filesystem::exists(bin_ / ("job" + std::to_string(n + 1) + ".argv")))
            ++n;
        return n;
    }
    std::vector<std::string> LpstatCalls() const {
        return Split(ReadFile(bin_ / "lpstat.calls")).value_or(std::vector<std::string>{});
    }
    std::vector<std::string> LpqCalls() const {
        return Split(ReadFile(bin_ / "lpq.calls")).value_or(std::vector<std::string>{});
    }

private:
    // A client whose pid the file holds, with what it started (its process
    // group), if it is still running: only when that process is one of this
    // fake's scripts, never a process that took its number since.
    void KillLeftOver(const std::filesystem::path& pidFile) const {
        const auto text = ReadFile(pidFile);
        if (!text || text->empty()) return;
        const int pid = std::stoi(*text);
        const auto command = ReadFile("/proc/" + std::to_string(pid) + "/cmdline");
        if (command && command->find(bin_.string()) != std::string::npos) ::kill(-pid, SIGKILL);
    }

    bool Exists(int job, const char* what) const {
        return std::filesystem::exists(bin_ / ("job" + std::to_string(job) + "." + what));
    }
    std::string Quoted() const { return "'" + bin_.string() + "'"; }

    void Script(const std::string& name, const std::string& body) {
        const auto path = bin_ / name;
        WriteFile(path, "#!/bin/sh\n" + body);
        chmod(path.c_str(), 0755);
    }

    void InstallClient(const std::string& name) {
        Script(name, "d=" + Quoted() + R"SH(
mode=print
[ -f "$d/lp.mode" ] && mode=$(/bin/cat "$d/lp.mode")
n=1
while [ -e "$d/job$n.argv" ]; do n=$((n+1)); done
for a in "$@"; do printf '%s' "$a"; printf '\000'; done > "$d/job$n.argv"
echo $PPID > "$d/job$n.parent"
echo $$ > "$d/job$n.pid"
trap '/bin/touch "$d/job$n.stopped"; exit 143' TERM
complain() { [ -f "$d/lp.message" ] && /bin/cat "$d/lp.message" >&2; exit 1; }
case $mode in
  refuse) complain ;;
  stall) /bin/sleep 60; exit 1 ;;
esac
if [ "$mode" = slow ]; then
  : > "$d/job$n.part"
  while :; do
    got=$(/bin/dd bs=4096 count=1 status=none | /usr/bin/tee -a "$d/job$n.part" | /usr/bin/wc -c)
    [ "$got" -eq 0 ] && break
    /bin/sleep 0.01
  done
else
  /bin/cat > "$d/job$n.part"
fi
/bin/touch "$d/job$n.eof"
[ "$mode" = fail ] && complain
/bin/mv "$d/job$n.part" "$d/job$n.data"
if [ "$mode" = slowexit ]; then
  delay=60
  [ -f "$d/lp.delay" ] && delay=$(/bin/cat "$d/lp.delay")
  /bin/sleep "$delay"
fi
exit 0
)SH");
    }

    void Flag(const std::string& name, bool on) {
        if (on) {
            WriteFile(bin_ / name, "1");
        } else {
            std::filesystem::remove(bin_ / name);
        }
    }

    static std::optional<std::vector<std::string>> Split(const std::optional<std::string>& text) {
        if (!text) return std::nullopt;
        std::vector<std::string> parts;
        std::string current;
        for (char c : *text) {
            if (c == '\0') {
                parts.push_back(current);
                current.clear();
            } else {
                current += c;
            }
        }
        return parts;
    }

    TempFolder folder_;
    std::filesystem::path bin_;
};

}  // namespace spooler_support
}  // namespace orvante::testing
