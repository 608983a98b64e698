// A setting that the main thread writes while search threads may read it at the same moment: a
// command typed during a search runs on the main thread (thread 0, through the input polling)
// while the helper threads search on.
//
// Every read and every write is one relaxed atomic access of the whole value: a reader sees the
// old value or the new one, never a torn one, and nothing else is ordered by it. A relaxed load
// or store of an aligned word is a plain move on x86, so reading a setting in the search costs
// what a plain read costs. Only the main thread writes a setting, so the compound assignments
// below are a load and a store (no locked instruction); they must never run on a helper thread.
#pragma once

#include <atomic>

template <typename T>
struct shared_setting {
  std::atomic<T> value;

  constexpr shared_setting(T initial = T()) : value(initial) {}
  // Not copied (a setting passed by value, as to printf, is read with load()); assigned from
  // another setting by value.
  shared_setting(const shared_setting&) = delete;
  T operator=(const shared_setting& other) { return *this = other.load(); }

  T load() const { return value.load(std::memory_order_relaxed); }
  void store(T v) { value.store(v, std::memory_order_relaxed); }
  operator T() const { return load(); }
  T operator=(T v) {
    store(v);
    return v;
  }

  // Main thread only (see above).
  T operator+=(T d) { return *this = static_cast<T>(load() + d); }
  T operator-=(T d) { return *this = static_cast<T>(load() - d); }
  T operator|=(T bits) { return *this = static_cast<T>(load() | bits); }
  T operator&=(T bits) { return *this = static_cast<T>(load() & bits); }
  T operator++() { return *this += 1; }
  T operator--() { return *this -= 1; }
  T operator++(int) {
    const T old = load();
    store(static_cast<T>(old + 1));
    return old;
  }
  T operator--(int) {
    const T old = load();
    store(static_cast<T>(old - 1));
    return old;
  }
};

// A text setting is held one character per shared_setting, size of them, always terminated
// within them. A reader during a change may see a mix of the two texts, never an unterminated one.
// Copies the text into text (size bytes).
inline void LoadSettingText(const shared_setting<char>* setting, char* text, int size) {
  int i = 0;
  for (; i < size - 1 && (text[i] = setting[i].load()) != 0; i++) {
  }
  text[i] = 0;
}
// Main thread: sets the text, cut to size - 1 characters.
inline void StoreSettingText(shared_setting<char>* setting, const char* text, int size) {
  int i = 0;
  for (; i < size - 1 && text[i]; i++) setting[i] = text[i];
  setting[i] = 0;
}
