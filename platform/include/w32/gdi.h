// filled in by the layer's gdi part
