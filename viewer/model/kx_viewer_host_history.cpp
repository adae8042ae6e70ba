// The value-history requests of TKxViewerHost: times go to the kernel as
// two 32-bit words (low first) and come back as pointers to such a pair.
#include "viewer/model/kx_viewer_host.h"

namespace Kelvox {

// Without a host, or with one whose table lacks this entry, the answer is -1, and RealLimit and
// FetchReal hand that on as their result.
long double TKxViewerHost::QueryReal(int code) {
  return ops_ && ops_->QueryReal ? ops_->QueryReal(code, &request_) : -1.0L;
}

// The pair belongs to the object, so a second call overwrites the first and a request can carry
// just one time this way; FindValue needs two and keeps them in its own record. For t =
// 0x100000005 the words are 5 and 1.
uint32_t* TKxViewerHost::TimeWords(uint64_t t) {
  time_[0] = static_cast<uint32_t>(t);
  time_[1] = static_cast<uint32_t>(t >> 32);
  return time_;
}

// A null answer leaves t as it was, so callers must look at the result before they use the time.
bool TKxViewerHost::AnswerTime(intptr_t answer, uint64_t& t) {
  const uint32_t* words = As<const uint32_t>(answer);
  if (!words) return false;
  // The high word is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  // The words 5 and 1 give 4294967301.
  t = static_cast<uint64_t>(words[1]) << 32 | words[0];
  return true;
}

// An empty string from the kernel is a success with empty text; a null pointer gives false, also
// with empty text.
bool TKxViewerHost::AnswerText(intptr_t answer, std::string& text) {
  text.clear();
  const char* chars = As<const char>(answer);
  if (!chars) return false;
  text = chars;
  return true;
}

bool TKxViewerHost::HistoryTime(int code, uint64_t& t) {
  Clear();
  request_.code = code;
  return AnswerTime(Query(kQueryTimePointer), t);
}

bool TKxViewerHost::ValueAtText(TKxVar* variable, uint64_t t, int code, int format, std::string& text) {
  // Cleared ahead of the null check, so a refused call does not leave the text of an earlier one
  // behind.
  text.clear();
  if (!variable) return false;
  Clear();
  request_.obj = variable;
  request_.obj2 = TimeWords(t);
  request_.code = code;
  request_.arg = format;
  return AnswerText(Query(kQueryValueAtText), text);
}

// The element takes obj2 here, which moves the time words to obj3; SelectElementFrom lays out its
// request the same way. There is no text code to pass, so that field stays as Clear left it.
bool TKxViewerHost::ElementValueAtText(TKxVar* array, TKxData* element, uint64_t t, int format,
                                       std::string& text) {
  text.clear();
  if (!array) return false;
  Clear();
  request_.obj = array;
  request_.obj2 = element;
  request_.obj3 = TimeWords(t);
  request_.arg = format;
  return AnswerText(Query(kQueryValueAtDataText), text);
}

int TKxViewerHost::ValueAtNumber(TKxVar* variable, uint64_t t, int code, int arg) {
  if (!variable) return kNoValueCode;
  Clear();
  request_.obj = variable;
  request_.obj2 = TimeWords(t);
  request_.code = code;
  request_.arg = arg;
  return Command(kCommandValueAtValue);
}

bool TKxViewerHost::NearestChange(TKxVar* variable, uint64_t t, uint64_t& change) {
  if (!variable) return false;
  Clear();
  request_.obj = variable;
  request_.obj2 = TimeWords(t);
  return AnswerTime(Query(kQueryNearestChange), change);
}

void TKxViewerHost::Watch(TKxVar* variable) {
  if (!variable) return;
  Clear();
  request_.obj = variable;
  Command(kCommandWatch);
}

void TKxViewerHost::Unwatch(TKxVar* variable) {
  if (!variable) return;
  Clear();
  request_.obj = variable;
  Command(kCommandUnwatch);
}

// A null variable gives 0 without asking the host. The kernel's long double is narrowed to double
// here.
double TKxViewerHost::RealLimit(TKxVar* variable, int which) {
  if (!variable) return 0.0;
  Clear();
  request_.obj = variable;
  request_.code = which;
  return static_cast<double>(QueryReal(kQueryRealLimit));
}

// Calls the table entry directly and leaves the request record alone. The host's list is copied,
// and a null list comes back as an empty one.
std::vector<TKxData*> TKxViewerHost::ArrayElements(TKxVar* array, int selection) {
  if (!array || !ops_ || !ops_->ArrayElements) return {};
  const std::vector<TKxData*>* list = ops_->ArrayElements(array, selection);
  return list ? *list : std::vector<TKxData*>{};
}

std::vector<int> TKxViewerHost::ArrayIndexList(TKxVar* array, int key) {
  if (!array || !ops_ || !ops_->ArrayIndexList) return {};
  const std::vector<int>* list = ops_->ArrayIndexList(array, key);
  return list ? *list : std::vector<int>{};
}

bool TKxViewerHost::SetArrayRanges(TKxVar* array, const std::string& ranges) {
  // True means refused, so a missing array counts as a refusal.
  if (!array) return true;
  Clear();
  // The request holds a bare pointer into text_, so text_ must stay unchanged until Command has
  // returned.
  text_ = ranges;
  request_.obj = array;
  request_.text = text_.c_str();
  // Just the low byte carries the verdict: an answer of 0x100 counts as accepted, 0x101 as
  // refused.
  return (Command(kCommandArrayRanges) & 0xFF) != 0;
}

bool TKxViewerHost::Select(TKxVar* variable, uint64_t& first) {
  if (!variable) return false;
  Clear();
  request_.obj = variable;
  return AnswerTime(Query(kQuerySelect), first);
}

bool TKxViewerHost::SelectElement(TKxVar* array, TKxData* element, uint64_t& first) {
  if (!array) return false;
  Clear();
  request_.obj = array;
  request_.obj2 = element;
  return AnswerTime(Query(kQuerySelectData), first);
}

bool TKxViewerHost::SelectFrom(TKxVar* variable, uint64_t t, uint64_t& first) {
  if (!variable) return false;
  Clear();
  request_.obj = variable;
  request_.obj2 = TimeWords(t);
  return AnswerTime(Query(kQuerySelectAt), first);
}

bool TKxViewerHost::SelectElementFrom(TKxVar* array, TKxData* element, uint64_t t, uint64_t& first) {
  if (!array) return false;
  Clear();
  request_.obj = array;
  request_.obj2 = element;
  request_.obj3 = TimeWords(t);
  return AnswerTime(Query(kQuerySelectDataAt), first);
}

// The request names no variable. The record comes from the read position that one of the Select
// calls set, so a Select must come first, and another one in between redirects the reads.
bool TKxViewerHost::FetchText(int code, int format, std::string& text) {
  Clear();
  request_.code = code;
  request_.arg = format;
  return AnswerText(Query(kQueryFetchText), text);
}

int TKxViewerHost::FetchNumber(int code, int arg) {
  Clear();
  request_.code = code;
  request_.arg = arg;
  return Command(kCommandFetchValue);
}

const TKxRowSweepAnswer* TKxViewerHost::SweepRow(TKxVar* variable, TKxData* element,
                                                 const TKxRowSweepRequest& request) {
  if (!variable) return nullptr;
  Clear();
  request_.obj = variable;
  request_.obj2 = element;
  // The host reads the request and never writes it.
  request_.obj3 = const_cast<TKxRowSweepRequest*>(&request);
  // Unlike the texts, the answer is not copied: the caller gets the host's own record.
  return As<const TKxRowSweepAnswer>(Query(kQueryRowSweep));
}

long double TKxViewerHost::FetchReal() {
  Clear();
  return QueryReal(kQueryRealFetch);
}

bool TKxViewerHost::FindValue(TKxVar* variable, TKxData* element, uint64_t from, uint64_t to,
                              const TKxPlanePattern& pattern, bool last, uint64_t& found) {
  const std::size_t words = pattern.a.size();
  // One word count goes out for the three planes, so planes of unequal length are refused, as is
  // an empty pattern.
  if (!variable || words == 0 || pattern.b.size() != words || pattern.mask.size() != words) return false;
  // This record lives on the stack and points into the caller's vectors, so both are good just for
  // the length of the Query call below.
  THostValueSearch search;
  search.element = element;
  search.from[0] = static_cast<uint32_t>(from);
  search.from[1] = static_cast<uint32_t>(from >> 32);
  search.to[0] = static_cast<uint32_t>(to);
  search.to[1] = static_cast<uint32_t>(to >> 32);
  search.a = pattern.a.data();
  search.b = pattern.b.data();
  search.mask = pattern.mask.data();
  search.words = static_cast<uint32_t>(words);
  search.last = last ? 1 : 0;
  search.differ = pattern.differ ? 1 : 0;
  Clear();
  request_.obj = variable;
  request_.obj2 = &search;
  return AnswerTime(Query(kQueryFindValue), found);
}

}  // namespace Kelvox
