// A kernel behind the host without a window, for the commands that paint
// without one (the rendering, the paint benchmark): Qt's application on
// the offscreen platform when there is none yet (painting text needs one;
// no display is needed), and the host started with a window side that
// keeps the kernel's text.
#pragma once

#include <memory>

namespace Kelvox {

class TKxHeadless {
 public:
  TKxHeadless();
  ~TKxHeadless();
  TKxHeadless(const TKxHeadless&) = delete;
  TKxHeadless& operator=(const TKxHeadless&) = delete;

  // The host runs; its operation table is HostOps ().
  bool Started() const { return started_; }

 private:
  struct TApplication;
  std::unique_ptr<TApplication> app_;
  bool started_ = false;
};

}  // namespace Kelvox
