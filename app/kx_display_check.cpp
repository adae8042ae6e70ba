#include "app/kx_display_check.h"

#include <dlfcn.h>

#include <cstdlib>

namespace Kelvox {

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Qt reads a list such as "wayland;xcb" and takes the first platform that
// starts; options follow a colon ("xcb:nograb").
bool ChoosesX(const std::string& platform) {
  if (platform.empty()) return true;
  const std::string first = platform.substr(0, platform.find_first_of(";:"));
  return first == "xcb";
}

}  // namespace

TDisplayVerdict JudgeDisplay(const TDisplayEnvironment& env, const std::function<bool(const std::string&)>& x_opens) {
  if (!ChoosesX(env.qpa_platform)) return TDisplayVerdict::kWindow;
  if (!env.wayland_display.empty()) return TDisplayVerdict::kWindow;
  if (env.display.empty()) return env.qpa_platform.empty() ? TDisplayVerdict::kNoDisplay : TDisplayVerdict::kUnreachable;
  return x_opens(env.display) ? TDisplayVerdict::kWindow : TDisplayVerdict::kUnreachable;
}

std::string DisplayMessage(TDisplayVerdict verdict, const TDisplayEnvironment& env) {
  const std::string tail = "; starting the terminal front-end";
  if (verdict == TDisplayVerdict::kNoDisplay) return "kelvox: no display available (DISPLAY is not set)" + tail;
  if (env.display.empty()) return "kelvox: no X display to open (DISPLAY is not set)" + tail;
  return "kelvox: can't open display " + env.display + tail;
}

TDisplayEnvironment DisplayEnvironment() {
  return {Env("DISPLAY"), Env("WAYLAND_DISPLAY"), Env("QT_QPA_PLATFORM")};
}

bool XDisplayOpens(const std::string& display) {
  // Loaded at run time, so the program needs no X headers to build.
  void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!xcb) return true;
  using Connect = void* (*)(const char*, int*);
  using HasError = int (*)(void*);
  using Disconnect = void (*)(void*);
  const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
  const auto has_error = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
  const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
  bool opens = true;
  if (connect && has_error && disconnect) {
    void* connection = connect(display.c_str(), nullptr);
    // A failed connection is still an object to free.
    opens = connection && has_error(connection) == 0;
    if (connection) disconnect(connection);
  }
  dlclose(xcb);
  return opens;
}

}  // namespace Kelvox
