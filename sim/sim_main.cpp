// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: Tarvok developers
//
// tarvok-sim: plays the plant's controller on a pseudo-terminal, so the
// workstation can be run and tested without the plant.

#include "sim/plant.h"
#include "sim/sim_frame.h"
#include "sim/sim_request.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <poll.h>
#include <random>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using tarvok::sim::Plant;

// The handlers only set these flags, and Simulator::run acts on them.
volatile std::sig_atomic_t gStop = 0;
volatile std::sig_atomic_t gUnplug = 0;
volatile std::sig_atomic_t gReplug = 0;

void onSignal(int)
{
    gStop = 1;
}

// SIGUSR1 takes the device away (as a pulled USB adapter), SIGUSR2 brings a
// new one back under the same --link path.
void onPlugSignal(int signo)
{
    // This handler is registered only for SIGUSR1 and SIGUSR2, so any other number means SIGUSR2.
    if (signo == SIGUSR1)
        gUnplug = 1;
    else
        gReplug = 1;
}

struct Options {
    std::uint32_t seed = 1;
    // Each pair is (after, polls), and Simulator::silentNow checks them.
    std::vector<std::pair<long, long>> silent; // after poll N, M polls unanswered
    // This is the share of replies that send() damages, from 0 to 1.
    double badRate = 0.0;
    // This is the result byte of every write reply; a nonzero value leaves the plant's area
    // unchanged.
    int writeResult = 0;
    int doseEvery = 20;
    bool stale = false;
    std::string linkPath;
    std::string logPath;
};

void usage(std::FILE* to)
{
    std::fprintf(to,
                 "usage: tarvok-sim [--seed N] [--link PATH] [--log FILE] [--dose-every N]\n"
                 "                  [--silent-after N --silent-polls M] [--silent N:M[,N:M...]]\n"
                 "                  [--bad-rate R] [--write-result CODE] [--stale 0|1]\n");
}

void help()
{
    usage(stdout);
    std::fputs(
        "Plays the plant's controller on a pseudo-terminal and prints the path of its\n"
        "device; point the workstation's COM port at it (TARVOK_COM1=PATH).\n"
        "\n"
        "  --seed N                another course of the plant (default 1)\n"
        "  --link PATH             a symbolic link to the device at PATH\n"
        "  --log FILE              every request, dose and unanswered poll, by poll number\n"
        "  --dose-every N          a dose every N polls (default 20, at least 2)\n"
        "  --silent-after N --silent-polls M\n"
        "                          after poll N, M polls are left unanswered (a lost link)\n"
        "  --silent N:M[,N:M...]   several such silences\n"
        "  --bad-rate R            the share 0..1 of damaged replies\n"
        "  --write-result CODE     the result code 0..255 of a task write (default 0, done)\n"
        "  --stale 0|1             1: an unread reply is left in the port at start\n"
        "  -h, --help              show this help and exit\n"
        "  -V, --version           show the version and exit\n"
        "\n"
        "SIGUSR1 removes the device, SIGUSR2 brings a new one back at --link PATH\n"
        "(a pulled and replugged adapter); SIGTERM and SIGINT end the simulator.\n"
        "Exit status: 0 ended by a signal, 1 no pseudo-terminal or log file, 2 bad options.\n",
        stdout);
}

// Only decimal is accepted. An empty text, trailing characters and values outside long's range are
// rejected, since strtol sets errno to ERANGE for the last.
bool parseLong(const char* text, long& out)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0')
        return false;
    out = v;
    return true;
}

bool parseSilentList(const std::string& list, Options& o)
{
    std::size_t pos = 0;
    // Each item is an N:M pair running up to the next comma. An empty item, as from a trailing
    // comma or an empty list, has no colon and fails the whole list. Items parsed before a failure
    // stay in o.silent, but the caller then rejects the options.
    while (pos <= list.size()) {
        // With no comma left, find returns npos and min clips it to the end. The last item then
        // runs to the end, and pos moves past size, which ends the loop.
        const std::size_t comma = std::min(list.find(',', pos), list.size());
        const std::string item = list.substr(pos, comma - pos);
        const std::size_t colon = item.find(':');
        long after = 0, polls = 0;
        if (colon == std::string::npos || !parseLong(item.substr(0, colon).c_str(), after) ||
            !parseLong(item.substr(colon + 1).c_str(), polls) || after < 0 || polls < 0)
            return false;
        o.silent.emplace_back(after, polls);
        pos = comma + 1;
    }
    return true;
}

bool parseOptions(int argc, char** argv, Options& o)
{
    long silentAfter = -1, silentPolls = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Help and version exit at once, but only when they come before an option that fails.
        if (a == "--help" || a == "-h") {
            help();
            std::exit(0);
        }
        if (a == "--version" || a == "-V") {
            std::printf("tarvok-sim %s\n", TARVOK_VERSION);
            std::exit(0);
        }
        // Every other option takes the next argument as its value, even an argument that starts
        // with dashes.
        if (i + 1 >= argc) {
            std::fprintf(stderr, "tarvok-sim: %s needs a value\n", a.c_str());
            return false;
        }
        const char* v = argv[++i];
        long n = 0;
        // A negative seed wraps to a large unsigned one.
        if (a == "--seed" && parseLong(v, n)) {
            o.seed = static_cast<std::uint32_t>(n);
        } else if (a == "--silent-after" && parseLong(v, n) && n >= 0) {
            silentAfter = n;
        } else if (a == "--silent-polls" && parseLong(v, n) && n >= 0) {
            silentPolls = n;
        } else if (a == "--silent" && parseSilentList(v, o)) {
        } else if (a == "--bad-rate") {
            char* end = nullptr;
            o.badRate = std::strtod(v, &end);
            if (end == v || *end != '\0' || o.badRate < 0.0 || o.badRate > 1.0) {
                std::fprintf(stderr, "tarvok-sim: --bad-rate takes a fraction 0..1\n");
                return false;
            }
        } else if (a == "--write-result" && parseLong(v, n) && n >= 0 && n <= 255) {
            o.writeResult = static_cast<int>(n);
        } else if (a == "--dose-every" && parseLong(v, n) && n >= 2) {
            o.doseEvery = static_cast<int>(n);
        } else if (a == "--stale" && parseLong(v, n) && (n == 0 || n == 1)) {
            o.stale = n == 1;
        } else if (a == "--link") {
            o.linkPath = v;
        } else if (a == "--log") {
            o.logPath = v;
        } else {
            std::fprintf(stderr, "tarvok-sim: bad option or value: %s %s\n", a.c_str(), v);
            return false;
        }
    }
    // The two options must be given together, and a repeated one keeps its last value. Together
    // they add one more silence after any --silent lists.
    if ((silentAfter >= 0) != (silentPolls >= 0)) {
        std::fprintf(stderr, "tarvok-sim: --silent-after and --silent-polls go together\n");
        return false;
    }
    if (silentAfter >= 0)
        o.silent.emplace_back(silentAfter, silentPolls);
    return true;
}

std::string hex(const std::uint8_t* bytes, std::size_t count)
{
    std::string s;
    char buf[4];
    for (std::size_t i = 0; i < count; ++i) {
        // The buffer holds a space, two digits and the terminator.
        std::snprintf(buf, sizeof buf, i ? " %02x" : "%02x", bytes[i]);
        s += buf;
    }
    return s;
}

class Simulator {
public:
    // The second generator serves only send(), so damaged replies draw numbers without changing
    // the course the seed gives the plant.
    explicit Simulator(const Options& o)
        : opt_(o), plant_(o.seed, o.doseEvery), rng_(o.seed ^ 0x9E3779B9u)
    {
    }

    // The link is removed only if this process made it.
    ~Simulator()
    {
        if (log_)
            std::fclose(log_);
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
        if (linked_)
            ::unlink(opt_.linkPath.c_str());
    }

    bool start()
    {
        // The log is opened first, so a bad --log path ends the run before any device appears.
        if (!opt_.logPath.empty()) {
            log_ = std::fopen(opt_.logPath.c_str(), "w");
            if (!log_) {
                std::fprintf(stderr, "tarvok-sim: cannot write %s: %s\n", opt_.logPath.c_str(),
                             std::strerror(errno));
                return false;
            }
        }
        char name[128];
        if (!openPty(name, sizeof name))
            return false;
        // The device path is the first line on stdout, and it is flushed at once for a caller
        // waiting to read it.
        std::printf("%s\n", name);
        std::fflush(stdout);
        logLine("start seed=%u pty=%s", opt_.seed, name);
        if (opt_.stale)
            leaveStaleReply();
        return true;
    }

    // What a workstation killed in the middle of an exchange leaves in the
    // port: one whole reply and the first half of another, unread. The held
    // slave end keeps them queued for the next holder.
    void leaveStaleReply()
    {
        // The body has the shape of a read reply: two address bytes, 0x81, and bytes 0-149 of the
        // area.
        std::vector<std::uint8_t> body{0, 1, 0x81};
        body.insert(body.end(), plant_.area().begin(), plant_.area().begin() + 150);
        auto bytes = tarvok::sim::encodeFrame(body);
        const auto half = tarvok::sim::encodeFrame(body);
        // The second copy is cut at half its length, leaving an unfinished frame after the whole
        // one.
        bytes.insert(bytes.end(), half.begin(), half.begin() + static_cast<long>(half.size() / 2));
        // The slave end is held open but not read, so these bytes wait there for the workstation.
        const ssize_t n = ::write(master_, bytes.data(), bytes.size());
        logLine("stale bytes=%zd", n);
    }

    // Closes both ends and removes the link: the workstation's handle hangs
    // up, as with a device that was pulled out.
    void unplug()
    {
        // A repeated SIGUSR1 on an unplugged device does nothing.
        if (master_ < 0)
            return;
        ::close(slave_);
        ::close(master_);
        slave_ = master_ = -1;
        if (linked_)
            ::unlink(opt_.linkPath.c_str());
        linked_ = false;
        // Queued replies and a half-read frame belong to the old device and are dropped, so none
        // of them reaches the next one.
        out_.clear();
        reader_ = tarvok::sim::FrameReader();
        logLine("device removed");
    }

    void replug()
    {
        // A device is opened only when none is open. A failed open leaves master_ at -1, so
        // another SIGUSR2 tries again.
        if (master_ >= 0)
            return;
        char name[128];
        if (openPty(name, sizeof name))
            logLine("device back pty=%s", name);
    }

    // Gives up a half-opened device: nothing leaks, and a later replug
    // tries again instead of taking the device for present.
    bool closePty()
    {
        if (slave_ >= 0)
            ::close(slave_);
        if (master_ >= 0)
            ::close(master_);
        slave_ = master_ = -1;
        // This always returns false, so openPty can return closePty() as its failure.
        return false;
    }

    bool openPty(char* name, std::size_t nameSize)
    {
        // Both start() and replug() call this with master_ and slave_ at -1.
        master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) {
            std::fprintf(stderr, "tarvok-sim: no pseudo-terminal: %s\n", std::strerror(errno));
            return closePty();
        }
        // Once the slave name is known, the master is made non-blocking. This lets readInput and
        // flushOutput stop at EAGAIN instead of waiting on the line.
        if (::ptsname_r(master_, name, nameSize) != 0)
            return closePty();
        ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

        // Holding the slave end open keeps the master readable while the
        // workstation closes and reopens its port, and keeps the raw mode.
        slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0) {
            std::fprintf(stderr, "tarvok-sim: cannot open %s: %s\n", name, std::strerror(errno));
            return closePty();
        }
        // Raw mode with VMIN and VTIME at 0 passes bytes unchanged, with no echo or line editing.
        // If tcgetattr fails, the slave is left as it is.
        termios tio{};
        if (::tcgetattr(slave_, &tio) == 0) {
            ::cfmakeraw(&tio);
            tio.c_cflag |= CLOCAL | CREAD;
            tio.c_cc[VMIN] = 0;
            tio.c_cc[VTIME] = 0;
            ::tcsetattr(slave_, TCSANOW, &tio);
        }

        // Any old file or link at the path is removed first, for example after a replug or an
        // earlier run; otherwise symlink fails with EEXIST.
        if (!opt_.linkPath.empty()) {
            ::unlink(opt_.linkPath.c_str());
            if (::symlink(name, opt_.linkPath.c_str()) != 0) {
                std::fprintf(stderr, "tarvok-sim: cannot link %s: %s\n", opt_.linkPath.c_str(),
                             std::strerror(errno));
                return closePty();
            }
            linked_ = true;
        }
        return true;
    }

    void run()
    {
        while (!gStop) {
            if (gUnplug) {
                gUnplug = 0;
                unplug();
            }
            if (gReplug) {
                gReplug = 0;
                replug();
            }
            // With nothing queued, poll wakes every 50 ms, so the loop still checks the signal
            // flags.
            int timeout = 50;
            if (!out_.empty()) {
                const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
                    out_.front().first - Clock::now());
                // The timeout lasts until the front reply is due. For example, 12.7 ms ahead
                // truncates to 12, and the +1 makes it 13, so poll does not wake early; an overdue
                // reply gives 0.
                timeout = std::clamp(static_cast<int>(wait.count()) + 1, 0, 50);
            }
            // After unplug, master_ is -1, which poll ignores. The loop then just waits out the
            // timeout until a replug.
            pollfd p{master_, POLLIN, 0};
            const int r = ::poll(&p, 1, timeout);
            // A signal interrupts poll with EINTR, and the loop goes round again to act on the
            // flags.
            if (r < 0 && errno != EINTR)
                break;
            if (r > 0 && (p.revents & POLLIN))
                readInput();
            else if (r > 0 && (p.revents & (POLLHUP | POLLERR)))
                ::usleep(20000); // nobody on the line; do not spin
            // Output is flushed on every turn, with or without input, so delayed tails go out on
            // time.
            flushOutput();
        }
        logLine("stop");
    }

private:
    // The format indexes 2 and 3 count the implicit this. Each line starts with the count of
    // frames received and is flushed at once, so the log stays complete if the process is killed.
    void logLine(const char* fmt, ...) __attribute__((format(printf, 2, 3)))
    {
        if (!log_)
            return;
        std::fprintf(log_, "poll=%ld ", polls_);
        va_list ap;
        va_start(ap, fmt);
        std::vfprintf(log_, fmt, ap);
        va_end(ap);
        std::fputc('\n', log_);
        std::fflush(log_);
    }

    void readInput()
    {
        std::uint8_t buf[512];
        // The loop drains everything available and ends when the non-blocking read returns -1 on
        // an empty line. When one read holds several requests, each is handled in turn.
        for (;;) {
            const ssize_t n = ::read(master_, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return;
            for (ssize_t i = 0; i < n; ++i)
                if (auto frame = reader_.feed(buf[i]))
                    handle(*frame);
        }
    }

    bool silentNow() const
    {
        // A pair silences polls after+1 through after+count. For example, 100:5 silences polls 101
        // to 105, and a count of 0 silences none.
        for (const auto& [after, count] : opt_.silent)
            if (polls_ > after && polls_ <= after + count)
                return true;
        return false;
    }

    void handle(const tarvok::sim::ReceivedFrame& f)
    {
        // Every received frame counts as a poll, including damaged or ignored ones, so silences
        // and log numbers count them all.
        ++polls_;
        using Kind = tarvok::sim::Request::Kind;
        const tarvok::sim::Request r = tarvok::sim::decodeRequest(f, Plant::AreaSize);
        if (r.kind == Kind::BadCrc) {
            logLine("request bad-crc length=%zu ignored", r.length);
            return;
        }
        if (r.kind == Kind::Short) {
            logLine("request short length=%zu ignored", r.length);
            return;
        }
        const int dest = r.dest, src = r.src, start = r.start, count = r.count;
        if (r.kind == Kind::OtherAddress) {
            logLine("request for address %d ignored", dest);
            return;
        }
        // The reply swaps the request's two address bytes, so it goes back to the sender.
        std::vector<std::uint8_t> reply{static_cast<std::uint8_t>(src),
                                        static_cast<std::uint8_t>(dest)};
        if (r.kind == Kind::Read) {
            logLine("request read start=%d count=%d", start, count);
            // Silence is checked before advance(), so an unanswered poll leaves the plant where it
            // was.
            if (silentNow()) {
                logLine("silent");
                return;
            }
            plant_.advance();
            for (const Plant::Dose& d : plant_.finished())
                logLine("dose doser=%d marker=%d setpoint=%d task=%d material=%d weight=%d",
                        d.doser, d.marker, d.setpoint, d.task, d.material, d.weight);
            reply.push_back(0x81);
            const auto& area = plant_.area();
            // decodeRequest has already checked that start + count lies within the area, so the
            // slice stays inside it.
            reply.insert(reply.end(), area.begin() + start, area.begin() + start + count);
            send(reply, "read");
        } else if (r.kind == Kind::Write) {
            logLine("request write start=%d count=%d data=%s", start, count,
                    hex(r.data.data(), count).c_str());
            if (silentNow()) {
                logLine("silent");
                return;
            }
            // A nonzero result code is answered without storing the data.
            if (opt_.writeResult == 0)
                plant_.write(start, r.data.data(), count);
            reply.push_back(0x82);
            reply.push_back(static_cast<std::uint8_t>(opt_.writeResult));
            send(reply, "write");
        } else {
            // Unserved requests are logged and get no reply.
            logLine("request function=%d start=%d count=%d length=%zu ignored", r.func, start,
                    count, r.length);
        }
    }

    // The body is taken by value because the swapped-address damage changes it in place.
    void send(std::vector<std::uint8_t> body, const char* kind)
    {
        const auto now = Clock::now();
        if (opt_.badRate > 0.0 &&
            std::uniform_real_distribution<double>(0.0, 1.0)(rng_) < opt_.badRate) {
            // The three kinds of damage are equally likely.
            const int how = std::uniform_int_distribution<int>(0, 2)(rng_);
            if (how == 0) {
                auto frame = tarvok::sim::encodeFrame(body);
                // This alters the byte before the last, and the log records the frame as bad-crc.
                frame[frame.size() - 2] ^= 0x5A;
                queue(now, std::move(frame));
                logLine("reply %s bad-crc", kind);
            } else if (how == 1) {
                // The tail comes after the workstation has stopped looking and
                // lands in front of its next reply.
                auto frame = tarvok::sim::encodeFrame(body);
                const std::size_t cut = frame.size() / 2;
                queue(now, std::vector<std::uint8_t>(frame.begin(), frame.begin() + cut));
                queue(now + std::chrono::milliseconds(400),
                      std::vector<std::uint8_t>(frame.begin() + cut, frame.end()));
                logLine("reply %s cut at=%zu of=%zu", kind, cut, frame.size());
            } else {
                std::swap(body[0], body[1]);
                queue(now, tarvok::sim::encodeFrame(body));
                logLine("reply %s swapped-addresses", kind);
            }
            return;
        }
        queue(now, tarvok::sim::encodeFrame(body));
        // A four-byte body is a write reply (two addresses, 0x82 and the code), and it is logged
        // with its code.
        if (body.size() == 4)
            logLine("reply %s code=%d", kind, body[3]);
        else
            logLine("reply %s ok length=%zu", kind, body.size());
    }

    // Times in out_ never decrease, so flushOutput only needs to look at the front.
    void queue(Clock::time_point at, std::vector<std::uint8_t> bytes)
    {
        // Keeps the line in order: nothing overtakes a delayed tail.
        if (!out_.empty())
            at = std::max(at, out_.back().first);
        out_.emplace_back(at, std::move(bytes));
    }

    void flushOutput()
    {
        while (!out_.empty() && out_.front().first <= Clock::now()) {
            const auto& bytes = out_.front().second;
            std::size_t done = 0;
            // Writing continues until all bytes are out; after a partial write it resumes at done.
            while (done < bytes.size()) {
                const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break; // the line is full or gone: drop the rest
                done += static_cast<std::size_t>(n);
            }
            // The entry is popped even when cut short, so a frame the line had no room for is lost
            // rather than retried.
            out_.pop_front();
        }
    }

    Options opt_;
    Plant plant_;
    std::mt19937 rng_;
    tarvok::sim::FrameReader reader_;
    std::deque<std::pair<Clock::time_point, std::vector<std::uint8_t>>> out_;
    int master_ = -1;
    int slave_ = -1;
    bool linked_ = false;
    long polls_ = 0;
    // Without --log this stays null, and logLine does nothing.
    std::FILE* log_ = nullptr;
};

} // namespace

int main(int argc, char** argv)
{
    Options opt;
    // Bad options print usage to stderr and exit with 2, before any signal handler or device is
    // set up.
    if (!parseOptions(argc, argv, opt)) {
        usage(stderr);
        return 2;
    }
    // sa_flags stays 0, so without SA_RESTART these signals break poll with EINTR and run sees
    // them at once.
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    // A hang-up does not end the simulator; only SIGTERM and SIGINT do.
    std::signal(SIGHUP, SIG_IGN);
    // With SIGPIPE ignored, a write to a line that is gone returns an error rather than killing
    // the process.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction plug {};
    plug.sa_handler = onPlugSignal;
    sigemptyset(&plug.sa_mask);
    ::sigaction(SIGUSR1, &plug, nullptr);
    ::sigaction(SIGUSR2, &plug, nullptr);

    Simulator sim(opt);
    if (!sim.start())
        return 1;
    // run returns on SIGTERM or SIGINT, or when poll fails. The destructor then closes the device
    // and removes the link.
    sim.run();
    return 0;
}
