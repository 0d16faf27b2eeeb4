// The Finder stand-in's outcomes, kept for a test: what it did with each item of the copy,
// move and trash events sent while a FinderOutcomes lives.
#pragma once

#include <toolbox/finder.h>

#include <vector>

namespace aetest {

class FinderOutcomes final : public toolbox::finder::OutcomeRecorder {
  public:
    FinderOutcomes() { toolbox::finder::SetOutcomeRecorder(this); }
    ~FinderOutcomes() override { toolbox::finder::SetOutcomeRecorder(nullptr); }
    FinderOutcomes(const FinderOutcomes&) = delete;
    FinderOutcomes& operator=(const FinderOutcomes&) = delete;
    void Record(const toolbox::finder::Outcome& outcome) override { list.push_back(outcome); }

    std::vector<toolbox::finder::Outcome> list;
};

} // namespace aetest
