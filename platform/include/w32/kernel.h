// filled in by the layer's kernel part
