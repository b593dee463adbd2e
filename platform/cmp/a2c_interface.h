// The A2C interface: the process's bridge from a fitted design's atoms to the
// compiler's assignments, which back-annotation needs for some families.
// Made on first use and kept until the process ends:
//
//     A2C_INTERFACE* a2c = A2C_INTERFACE::get_or_create_instance();
//     if (A2C_INTERFACE::exists()) ...
//
// Thread-safe creation.
#pragma once

class A2C_INTERFACE {
  public:
    static A2C_INTERFACE* get_or_create_instance();
    // Whether the interface was made in this process.
    static bool exists();

    A2C_INTERFACE(A2C_INTERFACE const&) = delete;
    A2C_INTERFACE& operator=(A2C_INTERFACE const&) = delete;

  private:
    A2C_INTERFACE() = default;
};
