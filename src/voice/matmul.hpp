#pragma once

#include <cstddef>

namespace velmora {

// out[rows][out_dim] = in[rows][in_dim] . weight[out_dim][in_dim]^T + beta * out: the product of
// activations with a weight stored as the model files store it (one row per output). One row
// goes through a matrix-vector product, several through a matrix-matrix product.
void matmul_transposed(const float* in, std::size_t rows, const float* weight, std::size_t out_dim,
                       std::size_t in_dim, float* out, float beta);

}  // namespace velmora
