// The vendor's web host and the certificates trusted for it. Fixed when the program is built
// (one small file per executable defines them): nothing at run time can point updates elsewhere.
#pragma once

// "quillory.app" in the program users get; a host and port on 127.0.0.1 in the build the
// end-to-end tests run.
extern const char vendor_host[];

// A file of certificate authorities that alone are trusted for the vendor's host; empty for the
// system's own store.
extern const char vendor_ca_file[];
