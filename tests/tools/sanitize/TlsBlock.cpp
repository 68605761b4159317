// A library with a thread-local block of its own, loaded by the probe after
// start as Mesa's driver is, so the block is allocated on first use.
extern "C" {

thread_local char tls_block[40];

char* tls_block_address()
{
    return tls_block;
}

} // extern "C"
