// The library's single-instance template: the instance is made with new on
// first use and never destroyed, so it outlives every static object that
// might still call it during shut-down.
#pragma once

template <class T>
class Singleton {
 public:
  static T& Instance() {
    static T* instance = new T();
    return *instance;
  }
};
