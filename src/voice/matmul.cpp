/*
 * Expresses the product through CBLAS, with each weight row holding the `in_dim` inputs of one
 * output.
 */
#include "voice/matmul.hpp"

#include <cblas.h>

namespace velmora {

// With beta 0 the old contents of `out` are not read, so it may be uninitialised.
void matmul_transposed(const float* in, std::size_t rows, const float* weight, std::size_t out_dim,
                       std::size_t in_dim, float* out, float beta) {
    const auto n = static_cast<int>(out_dim);
    const auto k = static_cast<int>(in_dim);
    if (rows == 1) {
        cblas_sgemv(CblasRowMajor, CblasNoTrans, n, k, 1.0f, weight, k, in, 1, beta, out, 1);
        return;
    }
    cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, static_cast<int>(rows), n, k, 1.0f, in, k, weight, k, beta,
                out, n);
}

}  // namespace velmora
