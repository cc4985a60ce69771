// Runs a program as on an older kernel, or in a sandbox, that lacks some of
// the newer system calls: each call named fails with the given error number
// (38, ENOSYS: a kernel without it; 1, EPERM: a sandbox that refuses it), in
// the program and in every process it starts. Every other call is allowed.
//   qm-without-calls ERRNO CALL[,CALL...] PROGRAM [ARGUMENT...]
// Calls: futex_waitv (Linux 5.16), pidfd_open (Linux 5.3).
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

#if defined(__x86_64__)
constexpr unsigned kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned kArch = AUDIT_ARCH_AARCH64;
#else
#error "the system call numbers of this architecture are not known here"
#endif

struct Call {
    const char* name;
    unsigned number;
};
constexpr Call kCalls[] = {{"futex_waitv", 449}, {"pidfd_open", 434}};  // one numbering on both

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fputs("usage: qm-without-calls ERRNO CALL[,CALL...] PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    const unsigned error = static_cast<unsigned>(std::atoi(argv[1]));
    std::vector<sock_filter> filter{
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        // Another architecture's numbers mean other calls: those are let be.
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
    };
    const std::string names = argv[2];
    for (size_t at = 0; at <= names.size();) {
        const size_t cut = std::min(names.find(',', at), names.size());
        const std::string name = names.substr(at, cut - at);
        at = cut + 1;
        const Call* call = nullptr;
        for (const Call& c : kCalls)
            if (name == c.name) call = &c;
        if (!call) {
            std::fprintf(stderr, "qm-without-calls: unknown call %s\n", name.c_str());
            return 2;
        }
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, call->number, 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (error & SECCOMP_RET_DATA)));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
        std::perror("qm-without-calls: seccomp");
        return 1;
    }
    execvp(argv[3], argv + 3);
    std::perror("qm-without-calls: exec");
    return 127;
}
