// Synthetic dumps of the shape gate-level and post-synthesis simulations
// write: many one-bit nets in a tree of scopes, each net declared in its
// leaf scope and, as netlists pass nets through ports, again in some of the
// scopes above it under the same identifier code. The dump starts with
// every net unknown and then changes random nets a few at a time: a known
// net toggles, as a simulator writes a net only when it changes, and now
// and then one goes unknown.
// Deterministic for a seed; used by the dump generator and the reader's
// tests, which can ask for every change as a model.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Kelvox {

struct TKxNetlistOptions {
  uint64_t seed = 1;
  uint64_t nets = 1000;
  uint64_t scopes = 10;       // leaf scopes; the nets are spread over them in runs
  int levels = 1;             // depth of the leaf scopes below the top scope
  int copies = 1;             // $vars per net: the leaf's and copies - 1 ports above it
  uint64_t changes = 0;       // stop after this many changes (0: by size only)
  uint64_t target_bytes = 0;  // stop after the time step that passes this size (0: by changes only)
  int max_changes_per_step = 16;
  uint64_t max_time_step = 10;
  bool keep_model = false;
};

// One change of the model: the net's value character at a time.
struct TKxNetlistChange {
  uint64_t time;
  uint64_t net;
  char value;
};

struct TKxNetlistDump {
  // Every $var's full path below the top ("top.u3.u17.n412"), with the net
  // it shows; in declaration order.
  struct TVar {
    std::string path;
    uint64_t net;
  };
  std::vector<TVar> vars;                 // only with keep_model
  std::vector<std::string> scope_paths;   // every scope, in declaration order; only with keep_model
  std::vector<TKxNetlistChange> changes;  // only with keep_model
  uint64_t declared = 0;                  // $vars
  uint64_t scope_count = 0;
  uint64_t value_changes = 0;
  uint64_t last_time = 0;
  uint64_t bytes = 0;
};

class TKxNetlistSynth {
 public:
  explicit TKxNetlistSynth(const TKxNetlistOptions& options)
      : options_(options), state_(options.seed * 0x9E3779B97F4A7C15ull + 7) {
    if (options_.scopes == 0) options_.scopes = 1;
    if (options_.levels < 1) options_.levels = 1;
    if (options_.copies < 1) options_.copies = 1;
    if (options_.copies > options_.levels + 1) options_.copies = options_.levels + 1;
    if (options_.max_changes_per_step < 1) options_.max_changes_per_step = 1;
    if (options_.max_time_step < 1) options_.max_time_step = 1;
    fanout_ = 1;
    // The smallest fanout whose levels hold every leaf.
    while (Power(fanout_, options_.levels) < options_.scopes) ++fanout_;
  }

  template <typename Sink>
  TKxNetlistDump Generate(Sink&& sink) {
    TKxNetlistDump dump;
    std::string out;
    out.reserve(kChunk + 4096);
    out += "$date\n\tMon Jan  5 10:00:00 2026\n$end\n";
    out += "$version\n\tKelvox synthetic netlist, seed " + std::to_string(options_.seed) + "\n$end\n";
    out += "$timescale\n\t1ps\n$end\n";
    std::string path = "top";
    WriteScope(dump, out, sink, 0, 0, path);
    out += "$enddefinitions $end\n#0\n$dumpvars\n";
    state_of_.assign(options_.nets, 'x');
    for (uint64_t net = 0; net < options_.nets && !Done(dump, out); ++net) Change(dump, out, net, 0, 'x');
    out += "$end\n";
    uint64_t now = 0;
    while (!Done(dump, out) && options_.nets > 0) {
      now += 1 + Next() % options_.max_time_step;
      out += '#';
      out += std::to_string(now);
      out += '\n';
      const int n = 1 + static_cast<int>(Next() % options_.max_changes_per_step);
      for (int k = 0; k < n && !Done(dump, out); ++k) {
        const uint64_t r = Next();
        const uint64_t net = (r >> 16) % options_.nets;
        const char was = state_of_[net];
        const char value = r % 1000 == 0 ? 'x' : was == '0' ? '1' : was == '1' ? '0' : r % 2 ? '1' : '0';
        if (value == was) continue;
        Change(dump, out, net, now, value);
      }
      if (out.size() >= kChunk) Flush(dump, out, sink);
    }
    dump.last_time = now;
    Flush(dump, out, sink);
    return dump;
  }

  std::string GenerateText(TKxNetlistDump* dump_out = nullptr) {
    std::string text;
    TKxNetlistDump dump = Generate([&](const char* data, std::size_t size) { text.append(data, size); });
    if (dump_out) *dump_out = std::move(dump);
    return text;
  }

  bool GenerateFile(const char* path, TKxNetlistDump* dump_out = nullptr) {
    std::FILE* file = std::fopen(path, "wb");
    if (!file) return false;
    bool ok = true;
    TKxNetlistDump dump = Generate([&](const char* data, std::size_t size) {
      if (ok && std::fwrite(data, 1, size, file) != size) ok = false;
    });
    if (std::fclose(file) != 0) ok = false;
    if (dump_out) *dump_out = std::move(dump);
    return ok;
  }

  // The identifier code of a net: a base-94 number over '!'..'~'.
  static std::string CodeFor(uint64_t net) {
    std::string code;
    do {
      code += static_cast<char>('!' + net % 94);
      net /= 94;
    } while (net > 0);
    return code;
  }

 private:
  static constexpr std::size_t kChunk = 256 * 1024;

  static uint64_t Power(uint64_t base, int exponent) {
    uint64_t p = 1;
    for (int i = 0; i < exponent; ++i) p = p > UINT64_MAX / base ? UINT64_MAX : p * base;
    return p;
  }

  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  bool Done(const TKxNetlistDump& dump, const std::string& out) const {
    if (options_.changes && dump.value_changes >= options_.changes) return true;
    return options_.target_bytes && dump.bytes + out.size() >= options_.target_bytes;
  }

  // The nets of leaf scope j: a run of consecutive nets.
  uint64_t FirstNet(uint64_t leaf) const { return leaf * options_.nets / options_.scopes; }

  // A scope at `level` (0 the top scope) and its index among that level's
  // scopes, with its nets or ports and the scopes below it.
  template <typename Sink>
  void WriteScope(TKxNetlistDump& dump, std::string& out, Sink& sink, int level, uint64_t index,
                  std::string& path) {
    const uint64_t leaves_below = Power(fanout_, options_.levels - level);
    const uint64_t first_leaf = index * leaves_below;
    if (first_leaf >= options_.scopes) return;
    const uint64_t last_leaf = std::min(options_.scopes, first_leaf + leaves_below);
    out += "$scope module " + (level == 0 ? std::string("top") : "u" + std::to_string(index)) + " $end\n";
    ++dump.scope_count;
    if (options_.keep_model) dump.scope_paths.push_back(path);
    // The leaf declares its nets; the copies - 1 levels above the leaves
    // pass them on as ports.
    const bool leaf = level == options_.levels;
    if (leaf || level > options_.levels - options_.copies) {
      const char* prefix = leaf ? "n" : "p";
      for (uint64_t net = FirstNet(first_leaf); net < FirstNet(last_leaf); ++net) {
        const std::string name = prefix + std::to_string(net);
        out += "$var wire 1 " + CodeFor(net) + " " + name + " $end\n";
        ++dump.declared;
        if (options_.keep_model) dump.vars.push_back({path + "." + name, net});
        if (out.size() >= kChunk) Flush(dump, out, sink);
      }
    }
    if (!leaf) {
      for (uint64_t child = 0; child < fanout_; ++child) {
        const uint64_t child_index = index * fanout_ + child;
        const std::size_t keep = path.size();
        path += ".u" + std::to_string(child_index);
        WriteScope(dump, out, sink, level + 1, child_index, path);
        path.resize(keep);
      }
    }
    out += "$upscope $end\n";
  }

  void Change(TKxNetlistDump& dump, std::string& out, uint64_t net, uint64_t time, char value) {
    state_of_[net] = value;
    out += value;
    out += CodeFor(net);
    out += '\n';
    ++dump.value_changes;
    if (options_.keep_model) dump.changes.push_back({time, net, value});
  }

  template <typename Sink>
  static void Flush(TKxNetlistDump& dump, std::string& out, Sink& sink) {
    if (out.empty()) return;
    sink(out.data(), out.size());
    dump.bytes += out.size();
    out.clear();
  }

  TKxNetlistOptions options_;
  uint64_t state_;
  std::vector<char> state_of_;  // each net's value
  uint64_t fanout_ = 1;
};

}  // namespace Kelvox
