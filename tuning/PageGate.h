#pragma once
// The page gate: the highest page (0..3) the user may enter and the page
// lock. A page raises the highest page when its step is complete; Open sets
// it from the files the project holds; a logging run holds the lock, which
// keeps the user on the page and refuses the project commands.
//
// One record for the whole program, shared by the window and its pages.
// Values are atomic so that a worker may read them; they are written on the
// user-interface thread.

#include <algorithm>
#include <atomic>

namespace varnex::tuning {

class CPageGate {
public:
    static constexpr int kFirstPage = 0;
    static constexpr int kLastPage = 3;

    int HighestPage() const { return m_Highest.load(); }
    // Clamped to 0..3.
    void SetHighestPage(int page) { m_Highest.store(std::clamp(page, kFirstPage, kLastPage)); }
    // Raises the highest page to at least `page`; never lowers it.
    void RaiseHighestPage(int page) {
        const int wanted = std::clamp(page, kFirstPage, kLastPage);
        int now = m_Highest.load();
        while (now < wanted && !m_Highest.compare_exchange_weak(now, wanted)) {
        }
    }

    bool Locked() const { return m_Lock.load(); }
    void SetLock(bool locked) { m_Lock.store(locked); }

    // Whether the user may enter `page` now: not above the highest page and
    // not while the lock holds.
    bool MayEnter(int page) const { return page >= kFirstPage && page <= HighestPage() && !Locked(); }

    // The tab text is drawn grey when the page may not be entered: the
    // settings page while locked, the logging page while the highest page is
    // below 1, the model and simulation pages while the highest page is below
    // theirs or while locked.
    bool TabGrey(int page) const {
        if (page == 1) return HighestPage() < 1;
        return page > HighestPage() || Locked();
    }

    // Back to the state of a new project: highest page 0, unlocked.
    void Reset() {
        m_Highest.store(kFirstPage);
        m_Lock.store(false);
    }

private:
    std::atomic<int> m_Highest{kFirstPage};
    std::atomic<bool> m_Lock{false};
};

// The program's one gate.
CPageGate& GetPageGate();

}  // namespace varnex::tuning
