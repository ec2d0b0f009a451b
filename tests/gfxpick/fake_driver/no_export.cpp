// A library named like the driver that lacks its export.
extern "C" __attribute__((visibility("default"))) int not_the_driver_export() { return 0; }
