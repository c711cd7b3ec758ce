// placeholder until the archive format lands
