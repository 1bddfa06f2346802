"""Bundle modules: each module here that defines build(ctx) writes its part of the bundle (see make_bundle.py)."""
