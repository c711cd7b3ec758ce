/* Added to the linker's own script for the product's programs, which use no
   exceptions and link no unwinder: the unwind tables that zlib and the C runtime's
   startup bring are dropped. The startup's own table and the end marker stay, so
   that the frame data which the startup offers an unwinder DLL, should one be
   loaded in the process, is still well formed. */
SECTIONS
{
  /DISCARD/ : { EXCLUDE_FILE(*crtbegin.o *crtend.o) *(.eh_frame*) }
}
INSERT BEFORE .text;
